#include "platform/zanopress/pdf.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/cp437/cp437.h"
#include "platform/zanopress/pdf_output.h"

namespace zanopress {
namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;
constexpr double kPageWidth = 210 * kPointsPerMillimetre;  // A4
constexpr double kPageHeight = 297 * kPointsPerMillimetre;
constexpr double kFontSize = 10.0;
constexpr double kLinePitch = 12.0;
constexpr double kTop = 42.52;  // 15 mm
constexpr double kFooterRule = kTop + kRowsPerPage * kLinePitch + 10.0;
constexpr double kFooterBaseline = kFooterRule + 13.0;
// The lowest point that the footer's text reaches, and so the bottom margin left on A4.
constexpr double kBottom = kFooterBaseline + 4.0;
// The faces are opened from their files where fonts-dejavu-core puts them: a search
// through fontconfig would cost more time and memory than the whole of a short job.
constexpr char kNormalFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr char kBoldFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

struct CairoDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

// The system's texts and its listings are German.
constexpr char kLanguage[] = "de-DE";

cairo_status_t write_to(void* closure, const unsigned char* data, unsigned int length) {
  return static_cast<PdfOutput*>(closure)->take({reinterpret_cast<const char*>(data), length})
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

// The FreeType library behind the faces, for the life of the process (cairo keeps faces
// in its caches until release_font_caches()).
FT_Library freetype = nullptr;

// The cairo face of a font file; it closes the file's face when cairo lets it go.
cairo_font_face_t* open_font(const char* path) {
  if (!freetype && FT_Init_FreeType(&freetype) != 0) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(freetype, path, 0, &face) != 0) return nullptr;
  cairo_font_face_t* font = cairo_ft_font_face_create_for_ft_face(face, 0);
  static const cairo_user_data_key_t kFaceKey{};
  if (cairo_font_face_set_user_data(font, &kFaceKey, face, [](void* f) {
        FT_Done_Face(static_cast<FT_Face>(f));
      }) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(font);
    FT_Done_Face(face);
    return nullptr;
  }
  return font;
}

// One face at one size, with the glyph of every CP437 byte looked up once. The text of a
// page is gathered and handed to cairo in as few calls as it takes: what cairo spends
// on a call (recording it for the page, looking at it, playing it back) is paid once for
// many lines instead of once a line.
class Face {
 public:
  Face() = default;
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  bool load(cairo_t* cr, const char* path, double size) {
    cairo_font_face_t* font = open_font(path);
    if (!font) return false;
    cairo_set_font_face(cr, font);
    cairo_font_face_destroy(font);  // cr holds it now
    cairo_set_font_size(cr, size);
    font_ = cairo_scaled_font_reference(cairo_get_scaled_font(cr));
    if (cairo_scaled_font_status(font_) != CAIRO_STATUS_SUCCESS) return false;
    for (int b = 0; b < 256; ++b) {
      utf8_[b].clear();
      cp437::append_utf8(utf8_[b], cp437::kGlyphs[static_cast<std::size_t>(b)]);
      cairo_glyph_t* glyphs = nullptr;
      int count = 0;
      if (cairo_scaled_font_text_to_glyphs(font_, 0, 0, utf8_[b].data(), static_cast<int>(utf8_[b].size()),
                                           &glyphs, &count, nullptr, nullptr,
                                           nullptr) != CAIRO_STATUS_SUCCESS ||
          count != 1)
        return false;
      glyph_[b] = glyphs[0].index;
      cairo_glyph_free(glyphs);
      // Glyph 0 is the font's "missing" box: a font without our characters is the wrong one.
      if (glyph_[b] == 0) return false;
    }
    // cairo names a glyph drawn without its text by the first character that the font maps
    // to it: a glyph that reads back as its own character that way needs no text to go with
    // it, which spares cairo much of its work. Others (a glyph that the font shares among
    // characters) go with their text.
    FT_Face face = cairo_ft_scaled_font_lock_face(font_);
    if (!face) return false;
    std::unordered_map<FT_UInt, FT_ULong> first;
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0;
         code = FT_Get_Next_Char(face, code, &index))
      first.try_emplace(index, code);
    cairo_ft_scaled_font_unlock_face(font_);
    for (int b = 0; b < 256; ++b) {
      const auto found = first.find(static_cast<FT_UInt>(glyph_[b]));
      natural_[b] = found != first.end() && found->second == cp437::kGlyphs[static_cast<std::size_t>(b)];
    }
    return true;
  }
  ~Face() {
    if (font_) cairo_scaled_font_destroy(font_);
  }

  // Adds `text` from `x` on `baseline`, one character every `advance` points. Blanks are
  // left out: they print nothing, and the gaps keep the columns for text extraction.
  void add(std::string_view text, double x, double baseline, double advance) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (b == ' ' || b == 0) continue;
      glyphs_.push_back({glyph_[b], x + static_cast<double>(i) * advance, baseline});
      bytes_ += static_cast<char>(b);
      with_text_ = with_text_ || !natural_[b];
    }
  }

  // Draws what was added, with its Unicode meaning attached where the font does not give it.
  void draw(cairo_t* cr) {
    if (glyphs_.empty()) return;
    cairo_set_scaled_font(cr, font_);
    if (with_text_) {
      std::string text;
      std::vector<cairo_text_cluster_t> clusters;
      for (const char c : bytes_) {
        const std::string& utf8 = utf8_[static_cast<unsigned char>(c)];
        text += utf8;
        clusters.push_back({static_cast<int>(utf8.size()), 1});
      }
      cairo_show_text_glyphs(cr, text.data(), static_cast<int>(text.size()), glyphs_.data(),
                             static_cast<int>(glyphs_.size()), clusters.data(),
                             static_cast<int>(clusters.size()), static_cast<cairo_text_cluster_flags_t>(0));
    } else {
      cairo_show_glyphs(cr, glyphs_.data(), static_cast<int>(glyphs_.size()));
    }
    glyphs_.clear();
    bytes_.clear();
    with_text_ = false;
  }

  double advance() const {
    cairo_text_extents_t extents;
    cairo_glyph_t glyph{glyph_['M'], 0, 0};
    cairo_scaled_font_glyph_extents(font_, &glyph, 1, &extents);
    return extents.x_advance;
  }

 private:
  cairo_scaled_font_t* font_ = nullptr;
  std::array<unsigned long, 256> glyph_{};
  std::array<std::string, 256> utf8_{};
  std::array<bool, 256> natural_{};  // the glyph reads back as its character without its text
  std::vector<cairo_glyph_t> glyphs_;
  std::string bytes_;  // the characters of glyphs_
  bool with_text_ = false;
};

// Draws the lines as the layout places them, and each page's footer once it is full.
class PageDrawer : public LineSink {
 public:
  PageDrawer(cairo_t* cr, Face& normal, Face& large, std::string_view file_name, int pages,
             const std::function<void(int)>& page_begun)
      : cr_(cr),
        normal_(normal),
        large_(large),
        file_name_(file_name),
        page_count_(std::to_string(pages)),
        page_begun_(page_begun),
        advance_(normal.advance()),
        left_((kPageWidth - kColumns * advance_) / 2) {}

  bool place(int page, const Line& line) override {
    while (page_ < page) end_page();
    begin();
    const double x = left_ + line.column * advance_;
    const double top = kTop + line.row * kLinePitch;
    const std::string_view text = line.text;
    // Baselines sit where the font's descent leaves room below them inside their rows.
    const double drop = line.large() ? 2 * kLinePitch - 5.2 : kLinePitch - 2.6;
    if (line.large_from > 0) to(normal_).add(text.substr(0, line.large_from), x, top + drop, advance_);
    if (line.large())
      to(large_).add(text.substr(line.large_from), x + static_cast<double>(line.large_from) * advance_,
                     top + drop, 2 * advance_);
    add_heading(page, line, x, top);
    link_addresses(line, x, top);
    return cairo_status(cr_) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_status(cairo_get_target(cr_)) == CAIRO_STATUS_SUCCESS;
  }

  // Ends the pages up to the last one.
  void finish(int pages) {
    while (page_ < pages) end_page();
  }

 private:
  // A line with large text is a heading: an entry of the outline leads to its first row.
  void add_heading(int page, const Line& line, double x, double top) {
    if (line.heading.empty()) return;
    cairo_user_to_device(cr_, &x, &top);
    char place[96];
    std::snprintf(place, sizeof place, "page=%d pos=[%.2f %.2f]", page + 1, x, top);
    cairo_pdf_surface_add_outline(cairo_get_target(cr_), CAIRO_PDF_OUTLINE_ROOT,
                                  cp437::to_utf8_glyphs(line.heading).c_str(), place,
                                  static_cast<cairo_pdf_outline_flags_t>(0));
  }

  // Each web address in the row becomes a link to itself, over the characters it takes.
  void link_addresses(const Line& line, double x, double top) {
    const std::string& text = line.text;
    for (std::size_t at = text.find("http"); at != std::string::npos; at = text.find("http", at)) {
      std::size_t end = at;
      while (end < text.size() && in_address(text[end])) ++end;
      while (end > at && std::string_view(".,;:!?)").find(text[end - 1]) != std::string_view::npos) --end;
      const std::string_view address(text.data() + at, end - at);
      if (!(address.starts_with("https://") && address.size() > 8) &&
          !(address.starts_with("http://") && address.size() > 7)) {
        at += 4;
        continue;
      }
      // A large character takes two columns.
      const auto column = [&](std::size_t i) {
        return static_cast<double>(i <= line.large_from ? i : 2 * i - line.large_from);
      };
      double x0 = x + column(at) * advance_, y0 = top;
      double x1 = x + column(end) * advance_, y1 = top + line.rows() * kLinePitch;
      cairo_user_to_device(cr_, &x0, &y0);
      cairo_user_to_device(cr_, &x1, &y1);
      const std::string attributes = "uri='" + std::string(address) + "' rect=[" + number(x0) + " " +
                                     number(y0) + " " + number(x1 - x0) + " " + number(y1 - y0) + "]";
      cairo_tag_begin(cr_, CAIRO_TAG_LINK, attributes.c_str());
      cairo_tag_end(cr_, CAIRO_TAG_LINK);
      at = end;
    }
  }

  // The characters a web address is taken to hold: what may stand in one unquoted, and
  // nothing that would end the quoted value that cairo reads it from.
  static bool in_address(char c) {
    return c > ' ' && c < 0x7F && std::string_view("\"'<>\\^`{|}").find(c) == std::string_view::npos;
  }

  static std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
  }

  void begin() {
    if (begun_) return;
    begun_ = true;
    if (page_begun_) page_begun_(page_ + 1);
  }

  void end_page() {
    begin();
    cairo_set_line_width(cr_, 0.5);
    cairo_move_to(cr_, left_, kFooterRule);
    cairo_line_to(cr_, left_ + kColumns * advance_, kFooterRule);
    cairo_stroke(cr_);
    const std::string page_text = "Seite " + std::to_string(page_ + 1) + " von " + page_count_;
    const std::size_t room = kColumns - page_text.size() - 2;
    to(normal_).add(file_name_.substr(0, room), left_, kFooterBaseline, advance_);
    normal_.add(page_text, left_ + static_cast<double>(kColumns - page_text.size()) * advance_,
                kFooterBaseline, advance_);
    normal_.draw(cr_);
    pending_ = nullptr;
    cairo_show_page(cr_);
    ++page_;
    begun_ = false;
  }

  // The face that text is gathered for; the other face's text is drawn first, so that
  // the page's text stays in the order of its lines.
  Face& to(Face& face) {
    if (pending_ && pending_ != &face) pending_->draw(cr_);
    pending_ = &face;
    return face;
  }

  cairo_t* cr_;
  Face* pending_ = nullptr;
  Face& normal_;
  Face& large_;
  std::string_view file_name_;
  std::string page_count_;
  const std::function<void(int)>& page_begun_;
  double advance_;
  double left_;
  int page_ = 0;
  bool begun_ = false;
};

}  // namespace

Result<> render_pdf(JobPages& job, const cups::Paper& paper, std::string_view file_name,
                    const std::string& title, const PdfTarget& target) {
  PdfOutput output(target.write, kLanguage);
  const double width = paper.width_mm * kPointsPerMillimetre;
  const double height = paper.height_mm * kPointsPerMillimetre;
  std::unique_ptr<cairo_surface_t, CairoDeleter> surface(
      cairo_pdf_surface_create_for_stream(write_to, &output, width, height));
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "zanprint");
  std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));

  Face normal, large;
  if (!normal.load(cr.get(), kNormalFont, kFontSize) || !large.load(cr.get(), kBoldFont, 2 * kFontSize)) {
    return host::fail(std::string("Die Schrift DejaVu Sans Mono fehlt (Paket fonts-dejavu-core)."_cp437));
  }
  // The A4 page drawn on this sheet: its margins kept, shrunk to fit where the sheet is
  // smaller. On a sheet that it fits the drawing is only moved, never scaled, so that
  // cairo places every glyph as it comes.
  const double left = (kPageWidth - kColumns * normal.advance()) / 2;
  const double scale = std::min((width - 2 * left) / (kColumns * normal.advance()),
                                (height - kTop - (kPageHeight - kBottom)) / (kBottom - kTop));
  cairo_translate(cr.get(), width / 2, kTop);
  if (scale < 1 - 1e-9) cairo_scale(cr.get(), scale, scale);
  cairo_translate(cr.get(), -kPageWidth / 2, -kTop);
  PageDrawer drawer(cr.get(), normal, large, file_name, job.count(), target.page_begun);
  job.each_line(drawer);
  drawer.finish(job.count());
  cr.reset();
  cairo_surface_finish(surface.get());
  if (!output.failure()) return output.failure();
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return host::fail(std::string("Die Druckausgabe (PDF) konnte nicht erzeugt werden."_cp437));
  return output.finish();
}

void release_font_caches() {
  cairo_debug_reset_static_data();
  if (freetype) FT_Done_FreeType(freetype);
  freetype = nullptr;
}

}  // namespace zanopress
