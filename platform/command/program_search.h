// Where a command that is not internal is found: a name with a folder in that folder
// only; a bare name in the current directory, then in each folder of PATH (the host's,
// ":" between folders). In each folder NAME.COM, NAME.EXE and the host executable NAME
// are tried in that order, and NAME.EXE or NAME.COM typed is found as NAME.EXE or
// NAME.COM, or as the host executable NAME. Names are looked up without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace command {

// The host path of the program, or "" when there is none.
std::string find_program(std::string_view dos_name);

}  // namespace command
