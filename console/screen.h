// The PC colour text screen of 80 x 25 cells and its cursor, as the menu program draws on
// it. Rows and columns count from 1. An omitted argument keeps the current value; every
// argument error is run-time error 5.
#pragma once

#include <optional>

#include "console/text.h"

namespace console {

using Arg = std::optional<int>;
inline constexpr Arg kKeep = std::nullopt;

void screen_set_colours(Arg foreground, Arg background = kKeep, Arg border = kKeep);
// The terminal stands in for a display with the one text mode 80 x 25: any other size is error 5.
void screen_set_size(Arg columns, Arg rows = kKeep);
void screen_clear();
void screen_print(const Text& text);
void screen_print_line(const Text& text);
// The scan lines (0 to 7 in a character cell) shape the normal cursor: on a terminal, one to
// three lines show as its underline cursor, more as its half-cell block.
void screen_locate(Arg row, Arg column = kKeep, Arg cursor_visible = kKeep, Arg first_scan_line = kKeep,
                   Arg last_scan_line = kKeep);

}  // namespace console
