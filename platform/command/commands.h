// The internal commands. Each takes the parsed command (its first word the name) and
// returns the exit code of a /C run: 0, or 1 after an error, whose message it has shown.
#pragma once

#include <string_view>

#include "platform/command/parser.h"

namespace command {

int dir_command(const Simple& command);
int copy_command(const Simple& command);
int type_command(const Simple& command);
int del_command(const Simple& command);
int ren_command(const Simple& command);
int md_command(const Simple& command);
int rd_command(const Simple& command);
int cd_command(const Simple& command);
int echo_command(const Simple& command);
int cls_command(const Simple& command);
int ver_command(const Simple& command);
int set_command(const Simple& command);
int help_command(const Simple& command);

// The internal command of an upper-case name, or nullptr. EXIT is the interpreter's own.
using Internal = int (*)(const Simple&);
Internal find_internal(std::string_view upper_name);

// Whether a command asks for its help: "/?" among its words.
bool asks_for_help(const Simple& command);
// Writes the help of an internal command (EXIT included) by its upper-case name to
// standard output; false when there is no such command.
bool show_help(std::string_view upper_name);

// Whether ECHO is on: an interactive interpreter shows its prompt only then.
bool echo_is_on();

}  // namespace command
