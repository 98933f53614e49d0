// DIR, an internal command (internal_commands.h).
#pragma once

#include "platform/command/parser.h"

namespace command {

int dir_command(const Simple& command);

}  // namespace command
