// The answers every program of verlino gives to "--help" and "--version" before it does
// anything else: a short German usage text or the version, on standard output, exit code 0.
#pragma once

#include <initializer_list>
#include <string_view>

namespace about {

// The version of the whole system, one for all its programs (CMake's project version).
std::string_view version();

// An option of a program's own, listed with --help and --version in one table.
struct Option {
  std::string_view name;  // "--pdf AUSGABE"
  std::string_view text;  // what it does; "\n" goes on in the next line of the table
};

// When the only argument is "--help" or "--version": writes `usage` (UTF-8, whole lines)
// followed by the table of `options` and these two, and the manual page to read, or
// "PROGRAM Version VERSION" with `summary` (what the program is, one line) on standard
// output and returns true; the caller ends with exit code 0. Any other arguments: false,
// nothing written.
bool answered(int argc, char** argv, std::string_view program, std::string_view summary,
              std::string_view usage, std::initializer_list<Option> options = {});

}  // namespace about
