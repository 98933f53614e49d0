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
void screen_set_size(Arg columns, Arg rows = kKeep);
void screen_clear();
void screen_print(const Text& text);
void screen_print_line(const Text& text);
void screen_locate(Arg row, Arg column = kKeep, Arg cursor_visible = kKeep, Arg first_scan_line = kKeep,
                   Arg last_scan_line = kKeep);

}  // namespace console
