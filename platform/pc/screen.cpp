#include "platform/pc/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/host/terminal_charset.h"
#include "platform/pc/detail/terminal_io.h"
#include "platform/pc/frame_renderer.h"

namespace pc {
namespace {

bool wants_truecolor() {
  const char* c = std::getenv("COLORTERM");
  return c && (std::strcmp(c, "truecolor") == 0 || std::strcmp(c, "24bit") == 0);
}

// Plain data only: the screen outlives everything else and is flushed from atexit.
Frame cells{};
// The cells the program has written; the others still show what the terminal had at the
// start, which only the terminal knows.
Written written{};
Position shown_cursor{1, 1};
CursorShape cursor_shape = CursorShape::hidden;
int least_rows = 0;  // 0: the PC's kRows, whatever the terminal's height

FrameRenderer& renderer() {
  // Never destroyed: the last flush comes from atexit, after static destructors may have run.
  static FrameRenderer& r = *new FrameRenderer(wants_truecolor(), &host::terminal_charset());
  return r;
}

bool on_screen(int row, int column) {
  return row >= 1 && row <= rows() && column >= 1 && column <= kColumns;
}

bool valid_rows(int top, int bottom) {
  return top >= 1 && bottom <= rows() && top <= bottom;
}

std::size_t index(int row, int column) {
  return static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
}

Cell& at(int row, int column) {
  return cells[index(row, column)];
}

void mark_written(int top, int bottom) {
  for (std::size_t i = index(top, 1); i < index(bottom + 1, 1); ++i) written[i] = true;
}

}  // namespace

int rows() {
  if (least_rows == 0) return kRows;
  return std::clamp(io::terminal_size().rows, least_rows, kMaxRows);
}

void follow_terminal_height(int least) {
  least_rows = std::clamp(least, 1, kMaxRows);
}

Cell cell(int row, int column) {
  if (!on_screen(row, column)) return Cell{};
  return at(row, column);
}

void set_cell(int row, int column, Cell c) {
  if (!on_screen(row, column)) return;
  at(row, column) = c;
  written[index(row, column)] = true;
}

void scroll_up(int top, int bottom, std::uint8_t attr) {
  if (!valid_rows(top, bottom)) return;
  // Rows that move with cells the program never wrote: only the terminal can move those.
  bool unknown = false;
  for (std::size_t i = index(top + 1, 1); i < index(bottom + 1, 1) && !unknown; ++i) unknown = !written[i];
  if (unknown && output_is_terminal()) renderer().scroll_up(top, bottom);
  auto first = cells.begin() + (top - 1) * kColumns;
  auto last = cells.begin() + bottom * kColumns;
  std::copy(first + kColumns, last, first);
  std::fill(last - kColumns, last, Cell{' ', attr});
  for (std::size_t i = index(top, 1); i < index(bottom, 1); ++i) written[i] = written[i + kColumns];
  mark_written(bottom, bottom);
}

void fill_rows(int top, int bottom, std::uint8_t attr) {
  if (!valid_rows(top, bottom)) return;
  std::fill(cells.begin() + (top - 1) * kColumns, cells.begin() + bottom * kColumns, Cell{' ', attr});
  mark_written(top, bottom);
}

void set_cursor(Position p) {
  shown_cursor = {std::clamp(p.row, 1, rows()), std::clamp(p.column, 1, kColumns + 1)};
}

Position cursor() {
  return shown_cursor;
}

void set_cursor_shape(CursorShape shape) {
  cursor_shape = shape;
}

void beep() {
  if (output_is_terminal()) io::write_all("\a");
}

void flush() {
  if (!output_is_terminal()) return;
  take();
  if (io::take_resize()) renderer().invalidate();
  std::string out;
  renderer().set_screen_rows(rows());
  renderer().render(cells, written, shown_cursor, cursor_shape, io::terminal_size(), out);
  io::write_all(out);
}

void console_output(const char* bytes, std::size_t count) {
  if (!output_is_terminal()) {
    io::write_all(std::string_view(bytes, count));
    return;
  }
  // The BIOS teletype: a glyph in column 80 moves the cursor on to the next row at once,
  // and a new row past the last one scrolls the whole screen, blank in the attribute that
  // stood at the cursor.
  Position p = shown_cursor;
  auto line_feed = [&] {
    if (p.row < rows()) {
      ++p.row;
    } else {
      scroll_up(1, rows(), at(rows(), std::min(p.column, kColumns)).attr);
    }
  };
  // Output starts at the hardware cursor, which shows a cursor past the right edge in the
  // last column.
  p.column = std::min(p.column, kColumns);
  for (std::size_t i = 0; i < count; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '\r') {
      p.column = 1;
    } else if (b == '\n') {
      line_feed();
    } else if (b == '\a') {
      beep();
    } else {
      at(p.row, p.column).ch = b;
      written[index(p.row, p.column)] = true;
      if (++p.column > kColumns) p.column = 1, line_feed();
    }
  }
  shown_cursor = p;
}

namespace io {
void screen_repaint_all() {
  renderer().invalidate();
}
}  // namespace io

}  // namespace pc
