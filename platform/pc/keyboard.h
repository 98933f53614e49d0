// The PC's keyboard on a terminal: the terminal's bytes (UTF-8 and the escape sequences
// of xterm and its kin, VT220, the Linux console, rxvt, tmux, and the kitty keyboard
// protocol) become BIOS keys: a character code and a scan code, as INT 16h gives them.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pc {

// A key as the BIOS keyboard buffer holds it: `code` is the character code (0 for an
// extended key, then `scan` tells which), `scan` the scan code. Ctrl+Break is {0, 0}.
struct Key {
  std::uint8_t code;
  std::uint8_t scan;
  friend bool operator==(const Key&, const Key&) = default;
};

// Turns terminal bytes into keys. Pure and incremental, so it can be tested and fuzzed
// without a terminal.
class KeyDecoder {
 public:
  // How long a lone ESC waits for the rest of a sequence before it is the Esc key.
  explicit KeyDecoder(std::chrono::milliseconds esc_delay = std::chrono::milliseconds(30));
  void feed(std::string_view bytes, std::chrono::steady_clock::time_point now);
  // Decides what is pending once `now` is past the ESC delay (a lone ESC becomes Esc).
  void settle(std::chrono::steady_clock::time_point now);
  // The next complete key, if any.
  std::optional<Key> next();
  // Whether a modifier-only press (kitty protocol) was seen since the last call.
  bool take_modifier_press();
  // When the pending bytes must be decided, if anything is pending.
  std::optional<std::chrono::steady_clock::time_point> deadline() const;

 private:
  struct State;
  std::chrono::milliseconds esc_delay_;
  std::vector<unsigned char> pending_;
  std::chrono::steady_clock::time_point pending_since_{};
  std::vector<Key> keys_;
  std::size_t head_ = 0;
  bool modifier_press_ = false;
};

// The next key if one is waiting, without blocking. With standard input not a terminal,
// each byte of the input is one key. A character that CP437 lacks is dropped with a beep.
std::optional<Key> poll_key();

// True once standard input (not a terminal) has no more bytes.
bool input_exhausted();

// Blocks until input arrives or `limit` passes, so that a polling program costs no CPU.
void wait_for_input(std::chrono::milliseconds limit);

// For the timed wait: returns when any key goes down (modifiers included where the
// terminal reports them) or at `deadline`, whichever is first. The key is not read: it
// stays for the next reader. Returns true when a key ended the wait.
bool wait_for_key_down(std::optional<std::chrono::steady_clock::time_point> deadline);

// Empties the type-ahead: keys already decoded and bytes queued at the terminal.
void discard_type_ahead();

}  // namespace pc
