// The keyboard as the menu program reads it: a poll for one key and a timed wait that a
// key ends. The edited line is in console/line_input.h.
#pragma once

#include <cstdint>

#include "console/text.h"
#include "platform/pc/scan_codes.h"

namespace console {

// The keys by name: the character codes of key_poll's one-byte texts, and the scan codes
// of its two-byte texts (0 and the scan code).
namespace key_code = pc::code;
namespace scan_code = pc::scan;

// The next key without waiting: the empty text when none is waiting, one byte for a key
// with a character code, two bytes (0 and the scan code) for an extended key.
Text key_poll();

// Waits `seconds` (18 ticks for one second) or until a key goes down, leaving that key for
// the next reader. 0, negative or 131072 and more: no time limit.
void key_wait(std::int32_t seconds);

}  // namespace console
