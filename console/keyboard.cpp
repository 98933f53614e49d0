#include "console/keyboard.h"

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

// How long an empty poll gives the processor away: short enough that a key is seen at
// once (the wait ends as soon as input arrives), long enough that a polling loop costs
// no measurable CPU.
constexpr std::chrono::milliseconds kIdle{50};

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
    pc::wait_for_input(kIdle);
  }
}

}  // namespace detail

Text key_poll() {
  OperationEntry entry{__builtin_return_address(0)};
  bool waited = false;
  for (;;) {
    if (const auto key = pc::poll_key()) {
      if (auto text = key_text(*key)) return *text;
      continue;
    }
    // Redirected input that has run out: the program ends normally.
    if (pc::input_exhausted()) program_end();
    if (waited) return Text{};
    // Nothing waiting: give the processor away until a key comes or a short while passes,
    // and take a key that came meanwhile.
    detail::screen_flush();
    pc::wait_for_input(kIdle);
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
