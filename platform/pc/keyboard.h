// The PC's keyboard on a terminal: keys as INT 16h gives them (a character code and a scan
// code), read from the terminal through the key decoder (platform/pc/key_decoder.h) or,
// with standard input redirected, byte by byte.
#pragma once

#include <chrono>
#include <optional>

#include "platform/pc/key.h"

namespace pc {

// The next key if one is waiting, without blocking. With standard input not a terminal,
// each byte of the input is one key, except that a byte 0 and the byte after it are one
// extended key (0 and that scan code), as DOS console input reads them.
// A character that CP437 lacks is dropped with a beep.
std::optional<Key> poll_key();

// True once standard input (not a terminal) has no more bytes.
bool input_exhausted();

// Blocks until input arrives or `limit` passes, so that a polling program costs no CPU.
void wait_for_input(std::chrono::milliseconds limit);

// For the timed wait: returns when any key goes down (modifiers included where the
// terminal reports them) or at `deadline`, whichever is first. Returns true when a key
// ended the wait. Bytes that the terminal sent before the wait and nobody has read yet
// count as a key going down at once, and so do keys that were read along with earlier ones
// and wait for the next poll.
//
// The key is not read: it stays in the terminal's queue for the next reader, also for the
// shell after the program's end. On a terminal with the kitty keyboard protocol, which
// reports modifier-only presses only in a mode that sends every key (and its release) as
// a sequence, the wait reads and decodes the input instead: a modifier press is used up by
// the wait, as on the PC, and any other key stays in the decoder for the program's next
// key poll (so there it does not reach the shell if the program ends right after).
bool wait_for_key_down(std::optional<std::chrono::steady_clock::time_point> deadline);

// Empties the type-ahead: keys already decoded and bytes queued at the terminal.
void discard_type_ahead();

}  // namespace pc
