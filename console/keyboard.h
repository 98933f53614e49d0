// The keyboard as the menu program reads it: a poll for one key, an edited line, and a
// timed wait that a key ends.
#pragma once

#include <cstdint>

#include "console/text.h"

namespace console {

// The next key without waiting: the empty text when none is waiting, one byte for a key
// with a character code, two bytes (0 and the scan code) for an extended key.
Text key_poll();

// Shows `prompt` and "? ", lets the user edit a line and returns the one text item of it.
// With standard input redirected, its bytes are the keys and a line ends at CR, LF or CR LF;
// when the input runs out, the program ends normally, as it does in key_poll.
Text key_read_line(const Text& prompt);

// Waits `seconds` (18 ticks for one second) or until a key goes down, leaving that key for
// the next reader. 0, negative or 131072 and more: no time limit.
void key_wait(std::int32_t seconds);

}  // namespace console
