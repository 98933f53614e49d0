// The PC's keyboard on a terminal: keys as INT 16h gives them (a character code and a scan
// code), read from the terminal through the key decoder (platform/pc/key_decoder.h) or,
// with standard input redirected, byte by byte.
//
// VERLINO_ESC_DELAY_MS (0 to 10000, 30 when unset) is how long a lone ESC waits for the rest
// of a sequence before it is the Esc key: longer over slow links, where a terminal's
// sequences may come in parts.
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

// Blocks until input arrives, a signal comes or `limit` passes, so that a polling program
// costs no CPU; a negative `limit` is none. A lone ESC that is to become the Esc key ends
// the wait when its delay is over.
void wait_for_input(std::chrono::milliseconds limit);

// For the timed wait: watches for a key going down from the moment it is made. Make it
// before the screen shows what waits (the flush), so that a key pressed after the screen
// showed it counts. Keys typed before, read along with earlier ones or still at the
// terminal, are type-ahead: they do not end the wait, and stay for the next reader.
//
// A key that ends the wait is not read either: it stays in the terminal's queue for the
// next reader, also for the shell after the program's end. On a terminal with the kitty
// keyboard protocol, which reports modifier-only presses only in a mode that sends every
// key (and its release) as a sequence, the watch reads and decodes the input instead: a
// modifier press is used up by the wait, as on the PC, and any other key, the type-ahead
// included, stays in the decoder for the program's next key poll (so there it does not
// reach the shell if the program ends right after).
//
// With standard input redirected there are no moments at which keys go down: a byte of
// the input counts as a key that is down, and the wait ends at once.
class KeyDownWatch {
 public:
  KeyDownWatch();
  ~KeyDownWatch();
  KeyDownWatch(const KeyDownWatch&) = delete;
  KeyDownWatch& operator=(const KeyDownWatch&) = delete;

  // Returns when a key goes down (modifiers included where the terminal reports them) or
  // at `deadline`, whichever is first; true when a key ended the wait. While it waits, a
  // resize repaints the screen.
  bool wait(std::optional<std::chrono::steady_clock::time_point> deadline);

 private:
  bool wait_unread(std::optional<std::chrono::steady_clock::time_point> deadline);
  bool wait_decoded(std::optional<std::chrono::steady_clock::time_point> deadline);

  int epoll_fd_ = -1;            // edge-triggered on standard input: wakes at bytes that arrive
  int queued_bytes_ = 0;         // what the terminal's queue held when last looked at
  std::size_t queued_keys_ = 0;  // the keys waiting in the decoder before the watch (kitty)
  bool decoding_ = false;        // the kitty protocol's key-down mode is pushed
};

// Empties the type-ahead: keys already decoded and bytes queued at the terminal.
void discard_type_ahead();

}  // namespace pc
