#include "console/keyboard.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "console/detail/keyboard.h"
#include "console/detail/screen.h"
#include "console/program.h"
#include "console/run_error.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/scan_codes.h"
#include "platform/pc/timer.h"

namespace console {

namespace {

// Waiting for a key that the caller waits for anyway (the line input, the prompt after an
// error): until a key or a signal comes (a resize repaints), or a lone ESC's delay is over.
constexpr std::chrono::milliseconds kUntilSomethingHappens{-1};

// An empty poll gives the processor away before it says that no key is there: a program
// that polls in a loop, as the menu does, sleeps until a key comes, which ends the sleep at
// once. Each further empty poll in a row sleeps four times as long as the one before, up to
// a minute, so that a menu left waiting hardly ever wakes; a key starts again from the
// shortest sleep. A caller still gets its empty text after a while, as from a poll.
constexpr std::chrono::milliseconds kFirstIdle{50};
constexpr std::chrono::milliseconds kLongestIdle{60'000};
std::chrono::milliseconds next_idle = kFirstIdle;

// The extended keys that a poll reports as 0 and the scan code; all others are discarded.
bool reported_extended(std::uint8_t scan) {
  using namespace pc::scan;
  const auto in = [scan](int low, int high) { return scan >= low && scan <= high; };
  return in(kF1, kF10) || in(kShiftF1, kAltF10)                       // F1 to F10, with Shift, Ctrl, Alt
         || in(kF11, kAltF12)                                         // F11, F12, with Shift, Ctrl, Alt
         || in(kAltQ, kAltP) || in(kAltA, kAltL) || in(kAltZ, kAltM)  // Alt with a letter
         || in(kAlt1, kAltEquals)                                     // Alt with 1 to 0, "-" and "="
         || in(kHome, kPgUp) || scan == kLeft || scan == kRight ||
         in(kEnd, kDel)                                      // the cursor keys, Ins, Del
         || scan == kTab                                     // Shift+Tab
         || scan == kCtrl2                                   // Ctrl+2
         || in(kCtrlPrtSc, kCtrlHome) || scan == kCtrlPgUp;  // Ctrl+PrtSc, Ctrl with the cursor keys
}

// A key as the poll reports it, or nothing for a key that is discarded.
std::optional<Text> key_text(const pc::Key& key) {
  if (key.code == pc::code::kDropped) return Text{};
  if (detail::typed_control_character(key)) return std::nullopt;
  if (key.code != 0) return Text{std::string(1, static_cast<char>(key.code))};
  if (reported_extended(key.scan)) return Text{std::string{'\0', static_cast<char>(key.scan)}};
  return std::nullopt;
}

}  // namespace

namespace detail {

std::optional<pc::Key> key_wait_next() {
  for (;;) {
    if (const auto key = pc::poll_key()) return key;
    if (pc::input_exhausted()) return std::nullopt;
    screen_flush();
    pc::wait_for_input(kUntilSomethingHappens);
  }
}

}  // namespace detail

Text key_poll() {
  OperationEntry entry{__builtin_return_address(0)};
  bool waited = false;
  for (;;) {
    if (const auto key = pc::poll_key()) {
      next_idle = kFirstIdle;
      if (auto text = key_text(*key)) return *text;
      continue;
    }
    // Redirected input that has run out: the program ends normally.
    if (pc::input_exhausted()) program_end();
    if (waited) return Text{};
    // Nothing waiting: give the processor away until a key or a signal comes or the sleep
    // is over, and take a key that came meanwhile.
    detail::screen_flush();
    pc::wait_for_input(next_idle);
    next_idle = std::min(next_idle * 4, kLongestIdle);
    waited = true;
  }
}

void key_wait(std::int32_t seconds) {
  OperationEntry entry{__builtin_return_address(0)};
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (seconds >= 1 && seconds <= 131071) {
    const auto s = static_cast<std::uint32_t>(seconds);
    deadline = pc::after_ticks(18 * s + (s + 2) / 5);
  }
  // Watched from before the screen shows what waits: a key pressed after it showed ends the
  // wait, a key typed before stays type-ahead.
  pc::KeyDownWatch watch;
  detail::screen_flush();
  watch.wait(deadline);
}

}  // namespace console
