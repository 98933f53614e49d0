#include "console/screen.h"

#include <algorithm>
#include <string>

#include "console/detail/channels.h"
#include "console/detail/error_numbers.h"
#include "console/detail/screen.h"
#include "console/run_error.h"
#include "platform/pc/screen.h"
#include "platform/pc/terminal.h"

namespace console {

using detail::kLastRow;
using detail::kViewportBottom;
using detail::kViewportTop;

namespace {

constexpr int kPastRightEdge = pc::kColumns + 1;

struct Console {
  bool begun = false;
  int row = 1;
  int column = 1;  // kPastRightEdge after a character was written in the last column
  int foreground = 7;
  int background = 0;
  std::uint8_t attribute = 0x07;
  bool cursor_visible = false;
  // The normal cursor shape, in scan lines of an 8-line character cell.
  int first_scan_line = 7;
  int last_scan_line = 7;
  bool key_line_on = false;
  detail::EditCursor edit_cursor = detail::EditCursor::none;
};

Console con;

std::uint8_t attribute_of(int foreground, int background) {
  return static_cast<std::uint8_t>((foreground & 16 ? 128 : 0) + 16 * (background % 8) + foreground % 16);
}

// The terminal has two cursor shapes besides hidden: an underline and a half-cell block.
// A normal shape of one to three scan lines shows as the underline, a taller one as the block.
pc::CursorShape normal_shape() {
  const int lines = con.last_scan_line - con.first_scan_line + 1;
  return lines >= 4 ? pc::CursorShape::insert : pc::CursorShape::normal;
}

pc::CursorShape shown_shape() {
  switch (con.edit_cursor) {
    case detail::EditCursor::overwrite: return normal_shape();
    case detail::EditCursor::insert: return pc::CursorShape::insert;
    case detail::EditCursor::none: break;
  }
  return con.cursor_visible ? normal_shape() : pc::CursorShape::hidden;
}

void draw_key_line() {
  pc::fill_rows(kLastRow, kLastRow, con.attribute);
  for (int key = 1; key <= 10; ++key) {
    const int column = 1 + 8 * (key - 1);
    if (key < 10) {
      pc::set_cell(kLastRow, column, {static_cast<std::uint8_t>('0' + key), con.attribute});
    } else {
      pc::set_cell(kLastRow, column, {'1', con.attribute});
      pc::set_cell(kLastRow, column + 1, {'0', con.attribute});
    }
  }
}

// Row 25: the function-key line when it is on, blank otherwise.
void draw_last_row() {
  if (con.key_line_on) {
    draw_key_line();
  } else {
    pc::fill_rows(kLastRow, kLastRow, con.attribute);
  }
}

void clear() {
  pc::fill_rows(kViewportTop, kViewportBottom, con.attribute);
  draw_last_row();
  con.row = kViewportTop;
  con.column = 1;
}

void line_end() {
  con.column = 1;
  if (con.row == kLastRow) con.row = kViewportBottom;
  if (con.row == kViewportBottom) {
    pc::scroll_up(kViewportTop, kViewportBottom, con.attribute);
  } else {
    ++con.row;
  }
}

bool in_viewport(int row) {
  return row >= kViewportTop && row <= kViewportBottom;
}

// The cursor moves of codes 28 to 31: they never leave the viewport and never scroll.
void move_right() {
  if (con.column < pc::kColumns) {
    ++con.column;
  } else if (in_viewport(con.row + 1)) {
    ++con.row;
    con.column = 1;
  }
}

void move_left() {
  if (con.column > pc::kColumns) {
    con.column = pc::kColumns;
  } else if (con.column > 1) {
    --con.column;
  } else if (in_viewport(con.row - 1)) {
    --con.row;
    con.column = pc::kColumns;
  }
}

void write_character(std::uint8_t ch) {
  if (con.column == kPastRightEdge) line_end();
  pc::set_cell(con.row, con.column, {ch, con.attribute});
  ++con.column;
}

void write_byte(std::uint8_t b) {
  switch (b) {
    case 7: pc::beep(); break;
    case 9:
      do write_character(' ');
      while ((con.column - 1) % 8 != 0);
      break;
    case 10:
    case 13: line_end(); break;
    case 11:
      con.row = kViewportTop;
      con.column = 1;
      break;
    case 12: clear(); break;
    case 28: move_right(); break;
    case 29: move_left(); break;
    case 30:
      if (in_viewport(con.row - 1)) --con.row;
      break;
    case 31:
      if (in_viewport(con.row + 1)) ++con.row;
      break;
    default: write_character(b); break;
  }
}

// The fit rule: a text that does not fit the rest of the row starts on the next one.
void print(const Text& text, bool with_line_end) {
  const int channel = detail::take_selected_output();
  if (channel != 0) {
    detail::channel_write(channel, text.bytes());
    if (with_line_end) detail::channel_write(channel, "\r\n");
    return;
  }
  detail::screen_begin();
  const int n = text.length();
  const int c = con.column - 1;
  if (c > 0 && (n > pc::kColumns - c || n >= 256)) line_end();
  detail::screen_write(text.bytes());
  if (with_line_end) line_end();
}

// The console's cursor becomes where the display has its cursor, kept on the screen.
void adopt_cursor(pc::Position p, int last_column) {
  con.row = std::clamp(p.row, 1, kLastRow);
  con.column = std::clamp(p.column, 1, last_column);
}

bool in_range(const Arg& a, int low, int high) {
  return !a || (*a >= low && *a <= high);
}

}  // namespace

namespace detail {

void screen_begin() {
  if (con.begun) return;
  con.begun = true;
  pc::take();
  adopt_cursor(pc::cursor_at_start(), pc::kColumns);
  if (con.row == kLastRow) {
    con.row = kViewportBottom;
    pc::scroll_up(kViewportTop, kViewportBottom, con.attribute);
  }
}

pc::Position screen_cursor() {
  return {con.row, con.column};
}
void screen_move_cursor(pc::Position p) {
  con.row = p.row, con.column = p.column;
}

void screen_write(std::string_view bytes) {
  for (const char b : bytes) write_byte(static_cast<std::uint8_t>(b));
}

void screen_line_end() {
  line_end();
}
void screen_scroll_viewport() {
  pc::scroll_up(kViewportTop, kViewportBottom, con.attribute);
}
void screen_put(pc::Position p, std::uint8_t ch) {
  pc::set_cell(p.row, p.column, {ch, con.attribute});
}

void screen_toggle_key_line() {
  con.key_line_on = !con.key_line_on;
  draw_last_row();
}

void screen_set_edit_cursor(EditCursor shape) {
  con.edit_cursor = shape;
}

void screen_flush() {
  if (!con.begun) return;
  pc::set_cursor({con.row, con.column});
  pc::set_cursor_shape(shown_shape());
  pc::flush();
}

void screen_console_output(std::string_view bytes) {
  // An error before anything was drawn is reported where the display has its cursor.
  screen_begin();
  screen_flush();
  pc::console_output(bytes.data(), bytes.size());
  adopt_cursor(pc::cursor(), kPastRightEdge);
}

void screen_hand_back() {
  if (con.begun) {
    if (con.key_line_on) screen_toggle_key_line();
    con.edit_cursor = EditCursor::none;
    pc::set_cursor({con.row, con.column});
    pc::set_cursor_shape(pc::CursorShape::normal);
  }
  pc::hand_back();
}

void screen_step_aside() {
  screen_begin();
  screen_flush();
  pc::step_aside({con.row, std::min(con.column, static_cast<int>(pc::kColumns))});
}

void screen_take_back() {
  adopt_cursor(pc::take_back(), pc::kColumns);
  if (con.row == kLastRow) line_end();
}

}  // namespace detail

void screen_set_colours(Arg foreground, Arg background, Arg border) {
  OperationEntry entry{__builtin_return_address(0)};
  if (!foreground && !background && !border) run_error(kIllegalCall);
  if (!in_range(foreground, 0, 31) || !in_range(background, 0, 15) || !in_range(border, 0, 15))
    run_error(kIllegalCall);
  detail::screen_begin();
  if (foreground) con.foreground = *foreground;
  if (background) con.background = *background;
  // The border is the display's overscan colour, which a terminal lacks: once checked, it
  // has nothing to change.
  con.attribute = attribute_of(con.foreground, con.background);
}

void screen_set_size(Arg columns, Arg rows) {
  OperationEntry entry{__builtin_return_address(0)};
  // The terminal stands in for a display of one text mode: 80 x 25.
  if (columns.value_or(pc::kColumns) != pc::kColumns || rows.value_or(pc::kRows) != pc::kRows)
    run_error(kIllegalCall);
}

void screen_clear() {
  OperationEntry entry{__builtin_return_address(0)};
  detail::screen_begin();
  clear();
}

void screen_print(const Text& text) {
  OperationEntry entry{__builtin_return_address(0)};
  print(text, false);
}

void screen_print_line(const Text& text) {
  OperationEntry entry{__builtin_return_address(0)};
  print(text, true);
}

void screen_locate(Arg row, Arg column, Arg cursor_visible, Arg first_scan_line, Arg last_scan_line) {
  OperationEntry entry{__builtin_return_address(0)};
  const bool row_ok = !row || in_viewport(*row) || (*row == kLastRow && !con.key_line_on);
  if (!row_ok || !in_range(column, 1, pc::kColumns) || !in_range(cursor_visible, 0, 1) ||
      !in_range(first_scan_line, 0, 31) || !in_range(last_scan_line, 0, 31) ||
      (last_scan_line && !first_scan_line))
    run_error(kIllegalCall);
  detail::screen_begin();
  if (cursor_visible) con.cursor_visible = *cursor_visible == 1;
  if (first_scan_line) {
    con.first_scan_line = *first_scan_line;
    con.last_scan_line = last_scan_line.value_or(*first_scan_line);
  }
  if (row) con.row = *row;
  if (column) con.column = *column;
}

}  // namespace console
