// The one bridge to other programs: a command line carried out by the command
// interpreter, while the menu program steps aside.
#pragma once

#include "console/text.h"

namespace console {

// Any command that the host can hand to the interpreter as one argument: up to 131 071
// bytes, Linux's longest argument, less where a very large environment leaves less of the
// host's room for arguments (ARG_MAX); a longer one is error 5, before anything is
// started. Returns when the interpreter has ended. Its exit status is never looked at.
void run_command(const Text& command);

}  // namespace console
