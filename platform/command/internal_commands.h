// The table of internal commands with their help. Each internal command takes the parsed
// command (its first word the name) and returns the exit code of a /C run: 0, or 1 after an
// error, whose message it has shown.
#pragma once

#include <string_view>

#include "platform/command/parser.h"

namespace command {

// The internal command of an upper-case name, or nullptr. EXIT is the interpreter's own.
using Internal = int (*)(const Simple&);
Internal find_internal(std::string_view upper_name);

// Whether a command asks for its help: "/?" among its words.
bool asks_for_help(const Simple& command);
// Writes the help of an internal command (EXIT included) by its upper-case name to
// standard output; false when there is no such command.
bool show_help(std::string_view upper_name);

// HELP: lists the internal commands, or shows the help of one.
int help_command(const Simple& command);

}  // namespace command
