// COPY, an internal command (internal_commands.h).
#pragma once

#include "platform/command/parser.h"

namespace command {

int copy_command(const Simple& command);

}  // namespace command
