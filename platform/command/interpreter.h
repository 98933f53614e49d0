// Carrying out one command line: its pipeline, each command's redirections, and the
// internal command or the program that it names.
#pragma once

#include <string_view>

namespace command {

// Runs a CP437 command line; returns the exit code of its last command (an internal
// command's 0 or 1, a program's own). `exit_requested` is set by EXIT.
int run_line(std::string_view line, bool& exit_requested);

}  // namespace command
