// Terminal bytes to PC keys: UTF-8 and the escape sequences of xterm and its kin, VT220,
// the Linux console, rxvt, tmux, and the kitty keyboard protocol become keys with the
// character and scan codes that the BIOS gives.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/host/terminal_charset.h"
#include "platform/pc/key.h"
#include "platform/pc/terminal.h"

namespace pc {

// Pure and incremental, so it can be tested and fuzzed without a terminal. Sequences it
// does not know are dropped whole; garbage, cut-off sequences and broken UTF-8 never grow
// its buffers past a small bound.
//
// ESC [ 23 ~ and ESC [ 24 ~ are F11 and F12, as xterm and VT220 send them; rxvt and the
// Linux console send the same for Shift+F1 and Shift+F2, which therefore read as F11 and
// F12 there. Their ESC [ 25 ~ to ESC [ 34 ~ are Shift+F3 to Shift+F10.
class KeyDecoder {
 public:
  // How long a lone ESC waits for the rest of a sequence before it is the Esc key.
  // `charset`: the terminal's, when it is not UTF-8: a byte from 0x80 up is the character
  // that it stands for there.
  explicit KeyDecoder(std::chrono::milliseconds esc_delay = std::chrono::milliseconds(30),
                      const host::TerminalCharset* charset = nullptr);
  void feed(std::string_view bytes, std::chrono::steady_clock::time_point now);
  // Decides what is pending once `now` is past the ESC delay (a lone ESC becomes Esc).
  void settle(std::chrono::steady_clock::time_point now);
  // The next complete key, if any.
  std::optional<Key> next();
  // How many complete keys are waiting.
  std::size_t queued() const { return keys_.size() - head_; }
  // Drops the waiting keys and the bytes of an unfinished sequence.
  void clear();
  // Drops the keys at the head of the queue that are the key next() gave last: a key held
  // down sends its repeats, and those that came in one read with it are not keys of their
  // own (five Enters that a terminal sends at once for a held Enter act once).
  void drop_repeats();
  // Whether a key went down that gives no key of its own since the last call: a
  // modifier-only press (kitty protocol), Alt with a key that the PC lacks, and the like.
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
  struct Csi;

  std::size_t decode_one(const unsigned char* p, std::size_t n, bool force);
  std::size_t decode_escape(const unsigned char* p, std::size_t n, bool force);
  std::size_t decode_double_escape(const unsigned char* p, std::size_t n, bool force);
  std::size_t decode_alt_utf8(const unsigned char* p, std::size_t n, bool force);
  std::size_t decode_ss3(const unsigned char* p, std::size_t n, bool force);
  std::size_t decode_string(const unsigned char* p, std::size_t n, bool force);
  std::size_t decode_character(const unsigned char* p, std::size_t n,
                               bool force);  // UTF-8, or one byte of the set
  std::size_t decode_csi(const unsigned char* p, std::size_t n, bool force);
  std::size_t decode_linux_function(const unsigned char* p, std::size_t n, bool force);
  void escape_before_reply();
  void csi_reply(const Csi& csi);
  void csi_cursor_report(const Csi& csi);
  void csi_numbered(const Csi& csi);
  void csi_kitty(const Csi& csi);
  void csi_lettered(const Csi& csi);
  void run(bool force);
  void push(Key k);
  void push_character(char32_t c);
  void push_function(int key, int modifiers);
  void push_kitty(long code, int modifiers, int event, const std::vector<long>& text);
  bool push_kitty_functional(long code, int modifiers);

  std::chrono::milliseconds esc_delay_;
  const host::TerminalCharset* eight_bit_;  // the terminal's set, when not UTF-8
  std::vector<unsigned char> pending_;
  std::chrono::steady_clock::time_point pending_since_{};
  std::chrono::steady_clock::time_point now_{};
  std::chrono::steady_clock::time_point last_input_{};
  bool discarding_ = false;  // the tail of an overlong sequence is still coming
  int extra_modifiers_ = 0;  // Alt, while the sequence after ESC ESC is decoded
  struct Queued {
    Key key;
    unsigned read;  // the feed() that brought it
  };
  std::vector<Queued> keys_;
  std::size_t head_ = 0;
  unsigned reads_ = 0;
  std::optional<Queued> last_taken_;
  bool modifier_press_ = false;
  bool dropped_ = false;
  std::chrono::steady_clock::time_point report_until_{};
  std::optional<Position> report_;
  bool kitty_reply_ = false;
  bool attributes_reply_ = false;
};

}  // namespace pc
