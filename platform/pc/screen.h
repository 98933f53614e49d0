// The PC's colour text screen: an 80 x 25 buffer of cells (CP437 character byte and
// attribute byte), or as many rows as the terminal has for a program that asks, flushed to the terminal only
// when the program is about to wait, and then only the cells that changed since the last flush.
//
// Attribute byte: bit 7 blink, bits 6-4 background (CGA 0-7), bits 3-0 foreground (CGA
// 0-15). Colours go out as the 16 ANSI colours, or as the exact CGA RGB values when
// COLORTERM says truecolor or 24bit.
//
// The program takes the terminal as it finds it: a cell that it has not written (by
// set_cell, fill_rows, scroll_up's new row or console_output) keeps what the terminal shows
// there, and a scroll moves that along on the terminal itself.
#pragma once

#include <cstdint>

#include "platform/pc/terminal.h"

namespace pc {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
// The most rows of a screen laid out on the terminal's height.
inline constexpr int kMaxRows = 200;

// The screen's height: the PC's kRows, unless the program lays its screen out on the
// terminal's height (follow_terminal_height): then the terminal's rows as last read (on
// taking the terminal and at each resize), at least `least` and at most kMaxRows. A
// terminal lower than the screen shows what fits and says on its last row how many rows
// the program needs.
int rows();
void follow_terminal_height(int least);

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

Cell cell(int row, int column);  // 1-based
void set_cell(int row, int column, Cell c);
// Rows top..bottom move up by one; the bottom row becomes blanks in `attr`.
void scroll_up(int top, int bottom, std::uint8_t attr);
// Fills rows top..bottom with blanks in `attr`.
void fill_rows(int top, int bottom, std::uint8_t attr);

enum class CursorShape { hidden, normal, insert };
// Where the hardware cursor is shown (column 81 shows in column 80).
void set_cursor(Position p);
Position cursor();
void set_cursor_shape(CursorShape shape);

void beep();

// Sends what changed since the last flush (and the cursor); takes the terminal on first use.
// With standard output not a terminal, nothing is sent.
void flush();

// Writes bytes straight to standard output as DOS console output does (CR, LF, BEL act;
// other bytes are written at the cursor as glyphs in the cell's attribute; writing past
// the last row scrolls the whole screen). A cursor in column 81 starts in column 80, where
// it shows. On a terminal the cells change too.
void console_output(const char* bytes, std::size_t count);

}  // namespace pc
