// Internal to the console: how a typed line becomes the one text item that the line input
// returns.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console::detail {

// Blanks, tabs and line feeds around the item are skipped. An item that starts with a
// double quote runs to the next one (or to the end of the line), blanks included; any
// other runs to the first comma, without the blanks at its end. Nothing when something
// follows the item (a comma, or text after the closing quote): the line is refused.
std::optional<std::string> line_item(std::string_view line);

}  // namespace console::detail
