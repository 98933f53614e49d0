// Fuzz target of the key decoder. The first byte of an input chooses how the rest, the
// terminal's bytes, is cut into reads and how much time passes between them (also past the
// ESC delay); now and then a cursor report is awaited. Whatever comes, the decoder keeps
// its buffers within their bounds, has decided everything once the delay has passed, and
// afterwards decodes a clean key.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/pc/key_decoder.h"

namespace {

using namespace std::chrono_literals;

void check(bool holds) {
  if (!holds) std::abort();
}

// Small and deterministic, so that a crash input replays exactly.
struct Steps {
  std::uint32_t state;
  std::uint32_t next(std::uint32_t bound) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state % bound;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Steps steps{0x9E3779B9u ^ data[0]};
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  pc::KeyDecoder decoder;
  auto now = std::chrono::steady_clock::time_point{} + 1h;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = 1 + steps.next(8);
    decoder.feed(bytes.substr(at, n), now);
    at += n;
    now += std::chrono::milliseconds(steps.next(4) == 0 ? steps.next(60) : 0);
    decoder.settle(now);
    if (steps.next(16) == 0) decoder.expect_cursor_report(now + 5ms);
    check(decoder.pending_bytes() <= 64);
    check(decoder.queued() <= 4096);
    if (steps.next(4) == 0) {
      while (decoder.next()) {
      }
    }
    decoder.take_modifier_press();
    decoder.take_dropped_character();
    decoder.take_cursor_report();
  }
  now += 1s;
  decoder.settle(now);
  check(decoder.pending_bytes() == 0 && !decoder.deadline());
  while (decoder.next()) {
  }
  decoder.feed("\x1bOP", now);
  check(decoder.next() == pc::Key{0, 59});  // F1
  check(!decoder.next());
  return 0;
}
