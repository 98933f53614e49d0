// The line input of the menu program: a prompt and a line edited at the cursor.
#pragma once

#include "console/text.h"

namespace console {

// Shows `prompt` and "? ", lets the user edit a line and returns the one text item of it.
// With standard input redirected, its bytes are the keys and a line ends at CR, LF or CR LF;
// when the input runs out, the program ends normally, as it does in key_poll.
Text key_read_line(const Text& prompt);

}  // namespace console
