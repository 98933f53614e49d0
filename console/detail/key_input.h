// Internal to the console: waiting for one key, for the line input and the prompt after
// an error.
#pragma once

#include <optional>

#include "platform/pc/keyboard.h"

namespace console::detail {

// Flushes the screen and waits for the next key without using the processor meanwhile.
// Nothing when standard input is not a terminal and has no more bytes.
std::optional<pc::Key> key_wait_next();

}  // namespace console::detail
