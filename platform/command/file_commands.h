// The internal commands (internal_commands.h) on files and folders: TYPE, DEL, REN, MD, RD
// and CD.
#pragma once

#include "platform/command/parser.h"

namespace command {

int type_command(const Simple& command);
int del_command(const Simple& command);
int ren_command(const Simple& command);
int md_command(const Simple& command);
int rd_command(const Simple& command);
int cd_command(const Simple& command);

}  // namespace command
