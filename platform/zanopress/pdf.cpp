#include "platform/zanopress/pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

#include "platform/cp437/cp437.h"

namespace zanopress {
namespace {

constexpr double kPageWidth = 595.276;   // A4, 210 mm
constexpr double kPageHeight = 841.890;  // 297 mm
constexpr double kFontSize = 10.0;
constexpr double kLinePitch = 12.0;
constexpr double kTop = 42.52;  // 15 mm
constexpr double kFooterRule = kTop + kRowsPerPage * kLinePitch + 10.0;
constexpr double kFooterBaseline = kFooterRule + 13.0;
// The lowest point that the footer's text reaches, and so the bottom margin left on A4.
constexpr double kBottom = kFooterBaseline + 4.0;
constexpr double kPointsPerMillimetre = 72.0 / 25.4;
constexpr char kFontFamily[] = "DejaVu Sans Mono";

struct CairoDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

// The target's writer and the first failure it gave, for cairo's stream.
struct Stream {
  const std::function<Result<>(std::string_view)>& write;
  Result<> failure;
};

cairo_status_t write_to(void* closure, const unsigned char* data, unsigned int length) {
  auto& stream = *static_cast<Stream*>(closure);
  if (Result<> done = stream.write(std::string_view(reinterpret_cast<const char*>(data), length)); !done) {
    if (stream.failure) stream.failure = std::move(done);
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// One face at one size, with the glyph of every CP437 byte looked up once.
class Face {
 public:
  Face() = default;
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  bool load(cairo_t* cr, cairo_font_weight_t weight, double size) {
    cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, weight);
    cairo_set_font_size(cr, size);
    font_ = cairo_scaled_font_reference(cairo_get_scaled_font(cr));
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
    return true;
  }
  ~Face() {
    if (font_) cairo_scaled_font_destroy(font_);
  }

  // Draws `text` from `x` on `baseline`, one character every `advance` points. Blanks are
  // left out: they print nothing, and the gaps keep the columns for text extraction.
  void draw(cairo_t* cr, std::string_view text, double x, double baseline, double advance) {
    glyphs_.clear();
    clusters_.clear();
    utf8_text_.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (b == ' ' || b == 0) continue;
      glyphs_.push_back({glyph_[b], x + static_cast<double>(i) * advance, baseline});
      clusters_.push_back({static_cast<int>(utf8_[b].size()), 1});
      utf8_text_ += utf8_[b];
    }
    if (glyphs_.empty()) return;
    cairo_set_scaled_font(cr, font_);
    cairo_show_text_glyphs(cr, utf8_text_.data(), static_cast<int>(utf8_text_.size()), glyphs_.data(),
                           static_cast<int>(glyphs_.size()), clusters_.data(),
                           static_cast<int>(clusters_.size()), static_cast<cairo_text_cluster_flags_t>(0));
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
  std::vector<cairo_glyph_t> glyphs_;
  std::vector<cairo_text_cluster_t> clusters_;
  std::string utf8_text_;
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
    normal_.draw(cr_, text.substr(0, line.large_from), x, top + drop, advance_);
    if (line.large())
      large_.draw(cr_, text.substr(line.large_from), x + static_cast<double>(line.large_from) * advance_,
                  top + drop, 2 * advance_);
    return cairo_status(cr_) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_status(cairo_get_target(cr_)) == CAIRO_STATUS_SUCCESS;
  }

  // Ends the pages up to the last one.
  void finish(int pages) {
    while (page_ < pages) end_page();
  }

 private:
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
    normal_.draw(cr_, file_name_.substr(0, room), left_, kFooterBaseline, advance_);
    normal_.draw(cr_, page_text, left_ + static_cast<double>(kColumns - page_text.size()) * advance_,
                 kFooterBaseline, advance_);
    cairo_show_page(cr_);
    ++page_;
    begun_ = false;
  }

  cairo_t* cr_;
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
  Stream stream{target.write, {}};
  const double width = paper.width_mm * kPointsPerMillimetre;
  const double height = paper.height_mm * kPointsPerMillimetre;
  std::unique_ptr<cairo_surface_t, CairoDeleter> surface(
      cairo_pdf_surface_create_for_stream(write_to, &stream, width, height));
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "zanprint");
  std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));

  Face normal, large;
  if (!normal.load(cr.get(), CAIRO_FONT_WEIGHT_NORMAL, kFontSize) ||
      !large.load(cr.get(), CAIRO_FONT_WEIGHT_BOLD, 2 * kFontSize)) {
    return std::string("Die Schrift DejaVu Sans Mono fehlt (Paket fonts-dejavu-core)."_cp437);
  }
  // The A4 page drawn on this sheet: its margins kept, shrunk to fit where the sheet is smaller.
  const double left = (kPageWidth - kColumns * normal.advance()) / 2;
  const double scale = std::min({1.0, (width - 2 * left) / (kColumns * normal.advance()),
                                 (height - kTop - (kPageHeight - kBottom)) / (kBottom - kTop)});
  cairo_translate(cr.get(), width / 2, kTop);
  cairo_scale(cr.get(), scale, scale);
  cairo_translate(cr.get(), -kPageWidth / 2, -kTop);
  PageDrawer drawer(cr.get(), normal, large, file_name, job.count(), target.page_begun);
  job.each_line(drawer);
  drawer.finish(job.count());
  cr.reset();
  cairo_surface_finish(surface.get());
  const cairo_status_t status = cairo_surface_status(surface.get());
  if (status == CAIRO_STATUS_WRITE_ERROR && !stream.failure) return stream.failure;
  if (status != CAIRO_STATUS_SUCCESS)
    return std::string("Die Druckausgabe (PDF) konnte nicht erzeugt werden."_cp437);
  return {};
}

void release_font_caches() {
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace zanopress
