// Host names (UTF-8) as the system shows them, in listings, messages and the print tools.
#pragma once

#include <string>
#include <string_view>

namespace host {

// A host name in CP437. A character that CP437 lacks, and one whose CP437 code is a
// control code (below 32, or 127), shows as "?": "b→c.txt" would otherwise carry a Ctrl-Z
// that ends a DOS text, "♪" a CR that splits its line, "←" an ESC for the terminal.
std::string shown_name(std::string_view host_name);

}  // namespace host
