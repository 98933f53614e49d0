// screen_picture OUT.png STEP... -- PROGRAM ARGS...: runs a program on an 80 x 25
// pseudo-terminal, as the tests do, goes through the steps, and draws the screen as it
// stood at "shot" into a PNG: every cell read back from the terminal (its glyph, its
// colours) in DejaVu Sans Mono, so that a picture of a program is made from the program.
//
// Steps: "wait:TEXT" waits until the screen shows TEXT (UTF-8); "send:KEYS" types KEYS,
// where \r, \e and \\ stand for Enter, Esc and a backslash; "shot" takes the picture.
// The program ends when the steps are done (it is killed if it still runs).
#include <cairo.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp437/cp437.h"
#include "tests/pty/pty_terminal.h"

namespace {

constexpr double kCellWidth = 9, kCellHeight = 18, kFontSize = 15;

std::string keys(const std::string& spelled) {
  std::string out;
  for (std::size_t i = 0; i < spelled.size(); ++i) {
    if (spelled[i] != '\\' || i + 1 == spelled.size()) {
      out += spelled[i];
      continue;
    }
    const char c = spelled[++i];
    out += c == 'r' ? '\r' : c == 'e' ? '\x1b' : c;
  }
  return out;
}

void set_colour(cairo_t* cr, int cga, int fallback) {
  const std::uint32_t rgb =
      pty_test::kCgaRgb[static_cast<std::size_t>(cga >= 0 && cga < 16 ? cga : fallback)];
  cairo_set_source_rgb(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

bool draw(const pty_test::Terminal& t, const std::string& png) {
  const int rows = t.rows(), columns = t.columns();
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_RGB24, static_cast<int>(columns * kCellWidth), static_cast<int>(rows * kCellHeight));
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontSize);
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  const double baseline = (kCellHeight - (font.ascent + font.descent)) / 2 + font.ascent;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const pty_test::Cell cell = t.cell(row, column);
      const double x = (column - 1) * kCellWidth, y = (row - 1) * kCellHeight;
      set_colour(cr, cell.bg, 0);  // the terminal's default: black paper, light grey ink
      cairo_rectangle(cr, x, y, kCellWidth, kCellHeight);
      cairo_fill(cr);
      std::string glyph;
      cp437::append_utf8(glyph, cp437::kGlyphs[cell.ch]);
      if (cell.ch == ' ' || cell.ch == 0) continue;
      set_colour(cr, cell.fg, 7);
      cairo_move_to(cr, x, y + baseline);
      cairo_show_text(cr, glyph.c_str());
    }
  }
  cairo_destroy(cr);
  const bool written = cairo_surface_write_to_png(surface, png.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> steps, program;
  int i = 2;
  for (; i < argc && std::string(argv[i]) != "--"; ++i) steps.push_back(argv[i]);
  for (++i; i < argc; ++i) program.push_back(argv[i]);
  if (argc < 3 || program.empty()) {
    std::fprintf(stderr, "usage: screen_picture OUT.png STEP... -- PROGRAM ARGS...\n");
    return 2;
  }
  pty_test::Terminal t(program);
  for (const std::string& step : steps) {
    if (step.starts_with("wait:")) {
      if (!t.wait_for_text(step.substr(5), std::chrono::seconds(20))) {
        std::fprintf(stderr, "screen_picture: no \"%s\" on the screen:\n%s\n", step.c_str() + 5,
                     t.dump().c_str());
        return 1;
      }
      t.settle();
    } else if (step.starts_with("send:")) {
      t.send(keys(step.substr(5)));
    } else if (step == "shot") {
      if (!draw(t, argv[1])) {
        std::fprintf(stderr, "screen_picture: cannot write %s\n", argv[1]);
        return 1;
      }
    } else {
      std::fprintf(stderr, "screen_picture: unknown step %s\n", step.c_str());
      return 2;
    }
  }
  return 0;
}
