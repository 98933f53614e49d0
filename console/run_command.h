// The one bridge to other programs: a command line carried out by the command
// interpreter, while the menu program steps aside.
#pragma once

#include "console/text.h"

namespace console {

// At most 124 bytes (else error 5); returns when the interpreter has ended. Its exit
// status is never looked at.
void run_command(const Text& command);

}  // namespace console
