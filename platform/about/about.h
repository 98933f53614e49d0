// The answers every program of verlino gives to "--help" and "--version" before it does
// anything else: a short German usage text or the version, on standard output, exit code 0.
#pragma once

#include <string_view>

namespace about {

// The version of the whole system, one for all its programs (CMake's project version).
std::string_view version();

// When the only argument is "--help" or "--version": writes `usage` (UTF-8, whole lines)
// followed by these two options and the manual page to read, or "PROGRAM Version VERSION"
// with `summary` (what the program is, one line) on standard output
// and returns true; the caller ends with exit code 0. Any other arguments: false, nothing
// written.
bool answered(int argc, char** argv, std::string_view program, std::string_view summary,
              std::string_view usage);

}  // namespace about
