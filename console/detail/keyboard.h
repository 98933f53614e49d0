// Internal to the console: waiting for one key, for the line input and the prompt after
// an error.
#pragma once

#include <optional>

#include "platform/pc/keyboard.h"

namespace console::detail {

// A character whose code is a control code, typed as a character (§ is 0x15, with scan code
// 0), not by its control key (Ctrl+U): the line editor stores it, the key poll passes it by.
inline bool typed_control_character(const pc::Key& key) {
  return key.code != 0 && key.code < 0x20 && key.scan == 0;
}

// Flushes the screen and waits for the next key without using the processor meanwhile.
// Nothing when standard input is not a terminal and has no more bytes.
std::optional<pc::Key> key_wait_next();

}  // namespace console::detail
