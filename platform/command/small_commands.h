// The small internal commands (internal_commands.h): ECHO, CLS, VER and SET.
#pragma once

#include "platform/command/parser.h"

namespace command {

int echo_command(const Simple& command);
int cls_command(const Simple& command);
int ver_command(const Simple& command);
int set_command(const Simple& command);

// Whether ECHO is on: an interactive interpreter shows its prompt only then.
bool echo_is_on();

}  // namespace command
