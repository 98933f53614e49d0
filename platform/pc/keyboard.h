// The PC's keyboard on a terminal: the terminal's bytes (UTF-8 and the escape sequences
// of xterm and its kin, VT220, the Linux console, rxvt, tmux, and the kitty keyboard
// protocol) become BIOS keys: a character code and a scan code, as INT 16h gives them.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/pc/terminal.h"

namespace pc {

// A key as the BIOS keyboard buffer holds it: `code` is the character code (0 for an
// extended key, then `scan` tells which), `scan` the scan code. Ctrl+Break is {0, 0}.
struct Key {
  std::uint8_t code;
  std::uint8_t scan;
  friend bool operator==(const Key&, const Key&) = default;
};

// Turns terminal bytes into keys. Pure and incremental, so it can be tested and fuzzed
// without a terminal. Sequences it does not know are dropped whole; garbage, cut-off
// sequences and broken UTF-8 never grow its buffers past a small bound.
//
// ESC [ 23 ~ and ESC [ 24 ~ are F11 and F12, as xterm and VT220 send them; rxvt and the
// Linux console send the same for Shift+F1 and Shift+F2, which therefore read as F11 and
// F12 there. Their ESC [ 25 ~ to ESC [ 34 ~ are Shift+F3 to Shift+F10.
class KeyDecoder {
 public:
  // How long a lone ESC waits for the rest of a sequence before it is the Esc key.
  explicit KeyDecoder(std::chrono::milliseconds esc_delay = std::chrono::milliseconds(30));
  void feed(std::string_view bytes, std::chrono::steady_clock::time_point now);
  // Decides what is pending once `now` is past the ESC delay (a lone ESC becomes Esc).
  void settle(std::chrono::steady_clock::time_point now);
  // The next complete key, if any.
  std::optional<Key> next();
  // How many complete keys are waiting.
  std::size_t queued() const { return keys_.size() - head_; }
  // Drops the waiting keys and the bytes of an unfinished sequence.
  void clear();
  // Whether a key went down that gives no key of its own since the last call: a
  // modifier-only press and the like (kitty protocol).
  bool take_modifier_press();
  // Whether a character that CP437 lacks (or broken UTF-8) was dropped since the last call.
  bool take_dropped_character();
  // When the pending bytes must be decided, if anything is pending.
  std::optional<std::chrono::steady_clock::time_point> deadline() const;
  // The bytes held for an unfinished sequence (never more than a small bound).
  std::size_t pending_bytes() const { return pending_.size(); }

  // Until `until`, ESC [ row ; column R is the answer to a cursor position query and not
  // Shift+F3 (which xterm sends alike). The first answer ends the expectation.
  void expect_cursor_report(std::chrono::steady_clock::time_point until);
  std::optional<Position> take_cursor_report();
  // The answers to the kitty protocol's flags query (ESC [ ? N u) and to the primary
  // device attributes (ESC [ ? ... c): whether one came since the last call.
  bool take_kitty_flags_reply();
  bool take_device_attributes_reply();

 private:
  std::size_t decode_one(const unsigned char* p, std::size_t n, bool force);
  std::size_t decode_escape(const unsigned char* p, std::size_t n, bool force);
  std::size_t decode_csi(const unsigned char* p, std::size_t n, bool force);
  std::size_t decode_ss3(const unsigned char* p, std::size_t n, bool force);
  std::size_t decode_string(const unsigned char* p, std::size_t n, bool force);
  std::size_t decode_utf8(const unsigned char* p, std::size_t n, bool force);
  void run(bool force);
  void push(Key k);
  void push_character(char32_t c);
  void push_function(int key, int modifiers);
  void push_kitty(long code, int modifiers, int event, const std::vector<long>& text);

  std::chrono::milliseconds esc_delay_;
  std::vector<unsigned char> pending_;
  std::chrono::steady_clock::time_point pending_since_{};
  std::chrono::steady_clock::time_point now_{};
  std::chrono::steady_clock::time_point last_input_{};
  bool discarding_ = false;  // the tail of an overlong sequence is still coming
  std::vector<Key> keys_;
  std::size_t head_ = 0;
  bool modifier_press_ = false;
  bool dropped_ = false;
  std::chrono::steady_clock::time_point report_until_{};
  std::optional<Position> report_;
  bool kitty_reply_ = false;
  bool attributes_reply_ = false;
};

// The key that one byte of redirected input stands for (the byte as its character code,
// with the scan code of the key that types it on a PC keyboard).
Key key_for_byte(std::uint8_t byte);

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
