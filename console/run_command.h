// The one bridge to other programs: a command line carried out by the command
// interpreter, while the menu program steps aside.
#pragma once

#include "console/text.h"

namespace console {

// At most 124 bytes (else error 5), not counting `quoting`: the quotes that the caller
// put around a name so that the interpreter takes it whole (a blank in it, a "/" at its
// start), which a DOS path would not have needed. Returns when the interpreter has
// ended. Its exit status is never looked at.
void run_command(const Text& command, int quoting = 0);

}  // namespace console
