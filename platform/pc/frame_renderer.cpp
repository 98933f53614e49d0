#include "platform/pc/frame_renderer.h"

#include <algorithm>
#include <string_view>

#include "platform/cp437/cp437.h"

namespace pc {
namespace {

// CGA numbers its colours blue-green-red from bit 0, ANSI red-green-blue: swap red and blue.
int ansi_colour(int cga) {
  return (cga & 8) | (cga & 1) << 2 | (cga & 2) | (cga & 4) >> 2;
}

struct Rgb {
  int r, g, b;
};
constexpr Rgb kCgaRgb[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// DECSCUSR: steady underline for the normal cursor, steady block for the insert cursor.
constexpr std::string_view kShapeNormal = "\x1b[4 q";
constexpr std::string_view kShapeInsert = "\x1b[2 q";
constexpr std::string_view kCursorHide = "\x1b[?25l";
constexpr std::string_view kCursorShow = "\x1b[?25h";

constexpr std::uint8_t kTooSmallAttr = 0x70;

void append_number(std::string& out, int n) {
  out += std::to_string(n);
}

void append_colour(std::string& out, bool truecolor, bool background, int cga) {
  if (truecolor) {
    const Rgb& c = kCgaRgb[cga];
    out += background ? "48;2;" : "38;2;";
    append_number(out, c.r), out += ';', append_number(out, c.g), out += ';', append_number(out, c.b);
    return;
  }
  const int a = ansi_colour(cga);
  append_number(out, (a < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + (a & 7));
}

}  // namespace

void FrameRenderer::forget_contents() {
  known_.reset();
  beside_blank_.reset();
  below_blank_ = false;
  message_shown_ = false;
}

void FrameRenderer::invalidate() {
  set_known_ = false;
  forget_contents();
  attr_ = -1;
  row_ = column_ = 0;
  shape_ = -1;
  visible_ = -1;
}

void FrameRenderer::set_screen_rows(int rows) {
  if (rows == screen_rows_) return;
  screen_rows_ = std::clamp(rows, 1, kMaxRows);
  forget_contents();
}

void FrameRenderer::scroll_up(int top, int bottom) {
  if (top < 1 || bottom > screen_rows_ || top >= bottom) return;
  // More scrolls than the region has rows leave it blank, as that many do.
  if (!scrolls_.empty() && scrolls_.back().top == top && scrolls_.back().bottom == bottom) {
    scrolls_.back().count = std::min(scrolls_.back().count + 1, bottom - top + 1);
    return;
  }
  scrolls_.push_back({top, bottom, 1});
}

void FrameRenderer::move_to(int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  if (row == row_ && column_ > 0 && column > column_) {
    out += "\x1b[";
    if (column - column_ > 1) append_number(out, column - column_);
    out += 'C';
  } else {
    out += "\x1b[";
    if (row > 1 || column > 1) append_number(out, row);
    if (column > 1) out += ';', append_number(out, column);
    out += 'H';
  }
  row_ = row;
  column_ = column;
}

void FrameRenderer::set_attribute(std::uint8_t attr, std::string& out) {
  if (attr == attr_) return;
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  const bool blink = attr & 0x80;
  out += "\x1b[";
  if (attr_ < 0) {
    out += "0;";
    append_colour(out, truecolor_, false, fg);
    out += ';';
    append_colour(out, truecolor_, true, bg);
    if (blink) out += ";5";
  } else {
    const int old = attr_;
    bool first = true;
    auto sep = [&] {
      if (!first) out += ';';
      first = false;
    };
    if ((old & 0x0F) != fg) sep(), append_colour(out, truecolor_, false, fg);
    if (((old >> 4) & 0x07) != bg) sep(), append_colour(out, truecolor_, true, bg);
    if (((old & 0x80) != 0) != blink) sep(), out += blink ? "5" : "25";
  }
  out += 'm';
  attr_ = attr;
}

void FrameRenderer::set_default_colours(std::string& out) {
  out += "\x1b[0m";
  attr_ = -1;
}

void FrameRenderer::put(int row, int column, std::uint8_t ch, std::uint8_t attr, io::Size size,
                        std::string& out) {
  move_to(row, column, out);
  set_attribute(attr, out);
  if (charset_)
    charset_->append_glyph(out, ch, line_drawing_);
  else
    cp437::append_utf8(out, cp437::kGlyphs[ch]);
  // In the terminal's last column the cursor stays there with a wrap pending: the next
  // glyph would land on the next row (or scroll the screen), so the next cell needs a move.
  column_ = column + 1 > size.columns ? 0 : column + 1;
  if (column_ == 0) row_ = 0;
}

void FrameRenderer::hide_cursor(std::string& out) {
  if (visible_ != 0) out += kCursorHide;
  visible_ = 0;
}

// Each scroll as the terminal does it: margins around the region, line feeds on its bottom
// row, margins off again. Only the rows that the terminal shows take part.
void FrameRenderer::send_scrolls(int rows, std::string& out) {
  for (const Scroll& s : scrolls_) {
    const int bottom = std::min(s.bottom, rows);
    if (s.top >= bottom) continue;
    const int count = std::min(s.count, bottom - s.top + 1);
    hide_cursor(out);
    // A line scrolled in takes the colours in force: the terminal's own, beside the screen.
    set_default_colours(out);
    out += "\x1b[";
    append_number(out, s.top);
    out += ';';
    append_number(out, bottom);
    out += "r\x1b[";
    append_number(out, bottom);
    out += 'H';
    out.append(static_cast<std::size_t>(count), '\n');
    out += "\x1b[r";  // also homes the cursor
    row_ = column_ = 0;
    for (int r = s.top; r <= bottom; ++r) {
      const std::size_t to = static_cast<std::size_t>((r - 1) * kColumns);
      if (r + count <= bottom) {
        const std::size_t from = to + static_cast<std::size_t>(count * kColumns);
        for (std::size_t c = 0; c < kColumns; ++c)
          shown_[to + c] = shown_[from + c], known_[to + c] = known_[from + c];
        beside_blank_[static_cast<std::size_t>(r - 1)] =
            beside_blank_[static_cast<std::size_t>(r - 1 + count)];
      } else {
        for (std::size_t c = 0; c < kColumns; ++c) known_[to + c] = false;
        beside_blank_[static_cast<std::size_t>(r - 1)] = true;  // the terminal blanked the whole line
      }
    }
  }
  scrolls_.clear();
}

void FrameRenderer::render(const Frame& frame, const Written& written, Position cursor, CursorShape shape,
                           io::Size size, std::string& out) {
  size.rows = std::max(size.rows, 1);
  size.columns = std::max(size.columns, 1);
  if (size != size_) forget_contents();
  // Whatever a child or a signal left switched in, the normal set from here on.
  if (!set_known_ && charset_ && !charset_->utf8()) out += host::kNormalSet;
  set_known_ = true;
  line_drawing_ = false;
  const int screen = screen_rows_;
  const bool small = size.rows < screen || size.columns < kColumns;
  const int message_row = small ? size.rows : 0;
  const int rows = std::min(screen, message_row > 0 && message_row <= screen ? message_row - 1 : size.rows);
  const int columns = std::min(kColumns, size.columns);

  bool default_colours = false;
  auto blank = [&](int row, int column, std::string_view erase) {
    hide_cursor(out);
    if (attr_ >= 0 || !default_colours) set_default_colours(out);
    default_colours = true;
    move_to(row, column, out);
    out += erase;
  };
  auto row_written = [&](int r) {
    for (std::size_t i = static_cast<std::size_t>((r - 1) * kColumns);
         i < static_cast<std::size_t>(r * kColumns); ++i)
      if (!written[i]) return false;
    return true;
  };
  const auto all_written = [&] {
    for (std::size_t i = 0; i < static_cast<std::size_t>(screen * kColumns); ++i)
      if (!written[i]) return false;
    return true;
  };
  const bool blank_below = size.rows > screen && !below_blank_ && all_written();
  // The message of a smaller size goes, also where the cells below it are the shell's.
  if (message_at_ > 0 && message_at_ != message_row) {
    if (message_at_ <= size.rows && !(blank_below && message_at_ > screen)) blank(message_at_, 1, "\x1b[2K");
    message_at_ = 0;
  }

  send_scrolls(rows, out);
  // The cursor is hidden while cells change, so that it does not race across the screen.
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      const std::size_t i = static_cast<std::size_t>((r - 1) * kColumns + (c - 1));
      if (!written[i] || (known_[i] && frame[i] == shown_[i])) continue;
      hide_cursor(out);
      put(r, c, frame[i].ch, frame[i].attr, size, out);
      shown_[i] = frame[i];
      known_[i] = true;
    }
  }

  // What the shell left beside and below the PC's screen is not part of it, once the
  // program has drawn over what it stood beside.
  if (size.columns > kColumns) {
    for (int r = 1; r <= rows; ++r) {
      if (beside_blank_[static_cast<std::size_t>(r - 1)] || !row_written(r)) continue;
      blank(r, kColumns + 1, "\x1b[K");
      beside_blank_[static_cast<std::size_t>(r - 1)] = true;
    }
  }
  if (blank_below) {
    blank(screen + 1, 1, "\x1b[J");
    below_blank_ = true;
    message_shown_ = false;  // it stood below
  }
  if (message_row > 0 && !message_shown_) {
    hide_cursor(out);
    const std::string too_small = "Dieses Programm braucht 80 x " + std::to_string(screen) + " Zeichen";
    const int n = std::min(static_cast<int>(too_small.size()), size.columns);
    for (int c = 1; c <= n; ++c)
      put(message_row, c, static_cast<std::uint8_t>(too_small[c - 1]), kTooSmallAttr, size, out);
    if (n < size.columns) out += "\x1b[K";
    message_shown_ = true;
    message_at_ = message_row;
  }
  size_ = size;
  host::TerminalCharset::end_line_drawing(out, line_drawing_);

  move_to(std::clamp(cursor.row, 1, std::max(rows, 1)), std::clamp(cursor.column, 1, columns), out);
  if (shape == CursorShape::hidden) {
    hide_cursor(out);
    return;
  }
  if (shape_ != static_cast<int>(shape)) {
    out += shape == CursorShape::insert ? kShapeInsert : kShapeNormal;
    shape_ = static_cast<int>(shape);
  }
  if (visible_ != 1) out += kCursorShow;
  visible_ = 1;
}

}  // namespace pc
