// Internal to the console: the screen's state and its print rules as the line input, the
// error report and the program's end use them, and how the screen steps aside while
// another program uses the terminal.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/terminal.h"

namespace console::detail {

// The text viewport: the rows that printing scrolls. The last row lies outside it.
inline constexpr int kViewportTop = 1;
inline constexpr int kViewportBottom = 24;
inline constexpr int kLastRow = 25;

// Takes the display as it is found, once, at the first screen operation: its cursor
// becomes the console's (one found on the last row stands on the viewport's bottom row,
// and the viewport scrolls up by one).
void screen_begin();

// The console's cursor; column 81 means past the right edge.
pc::Position screen_cursor();
void screen_move_cursor(pc::Position p);

// Bytes as they are printed, without the fit rule: control codes act, the rest is written.
void screen_write(std::string_view bytes);
void screen_line_end();
// Rows of the viewport move up by one; the bottom row is filled in the current attribute.
void screen_scroll_viewport();
// Stores one character in the current attribute, without moving the cursor.
void screen_put(pc::Position p, std::uint8_t ch);
// Switches the function-key line on row 25 on or off and redraws the row at once.
void screen_toggle_key_line();

// The cursor's shape while a line is being read: always shown, the normal shape (with the
// scan lines that positioning gave it) in overwrite mode, the insert shape in insert mode.
// `none` when no line is being read: then the cursor follows its visibility.
enum class EditCursor { none, overwrite, insert };
void screen_set_edit_cursor(EditCursor shape);

// Sends the screen to the terminal: the program is about to wait.
void screen_flush();

// Bytes written as DOS's console output does, at the hardware cursor, for the report line
// and the prompt after it; the console's cursor follows them.
void screen_console_output(std::string_view bytes);

// At the end: the cursor gets back its shape from the start, the function-key line goes
// off, and the terminal is handed back with the cells as they stand.
void screen_hand_back();

// How the screen steps aside while another program uses the terminal, and takes it back.

// Flushes the screen, puts the hardware cursor at the console's cursor in the normal
// shape, and hands the terminal over in its own (cooked) mode.
void screen_step_aside();

// Takes the terminal back: raw mode again, the cursor position that the child left
// becomes the console's (a cursor on row 25 gets one line end), the cursor shape follows
// the console's visibility again, and the next flush repaints everything.
void screen_take_back();

}  // namespace console::detail
