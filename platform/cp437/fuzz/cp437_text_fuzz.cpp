// Fuzz target of the CP437 conversions, both ways. The bytes are taken once as CP437 text
// and once as UTF-8 from the host. Whatever comes:
// - CP437 as UTF-8 text, read back, is the same bytes; as glyphs it is the same bytes but
//   byte 0, whose glyph is a blank; both are valid UTF-8 that nothing is lost from.
// - CP437 as terminal text is valid UTF-8 with no C0 control code but CR, LF, tab and bell,
//   no DEL and no C1 control code, so that no byte of a text starts an escape sequence.
// - UTF-8 decodes a sequence at a time, each taking at least one byte, except a beginning
//   at the very end that more bytes may complete; CP437 made from it has at most a byte
//   for each byte, is a fixed point of the way to UTF-8 text and back, and is said to be
//   lossy exactly when a character was replaced.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cp437/cp437.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

// Every code point of `utf8`, which must be valid UTF-8 throughout.
template <typename Take>
void each_code_point(std::string_view utf8, Take take) {
  while (!utf8.empty()) {
    char32_t c = 0;
    const std::size_t n = cp437::decode_utf8(utf8, c);
    check(n >= 1 && n <= 4 && n <= utf8.size());
    check(c != 0xFFFD);
    take(c);
    utf8.remove_prefix(n);
  }
}

void cp437_to_host(std::string_view bytes) {
  bool lossy = true;
  check(cp437::from_utf8(cp437::to_utf8_text(bytes), '?', &lossy) == bytes);
  check(!lossy);
  std::string blank_for_zero{bytes};
  for (char& b : blank_for_zero)
    if (b == '\0') b = ' ';
  check(cp437::from_utf8(cp437::to_utf8_glyphs(bytes), '?', &lossy) == blank_for_zero);
  check(!lossy);
  each_code_point(cp437::to_utf8_glyphs(bytes), [](char32_t) {});

  each_code_point(cp437::to_terminal_text(bytes), [](char32_t c) {
    const bool kept_control = c == '\r' || c == '\n' || c == '\t' || c == '\a';
    check(kept_control || (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F)));
  });
}

void host_to_cp437(std::string_view utf8) {
  for (std::string_view rest = utf8; !rest.empty();) {
    char32_t c = 0;
    const std::size_t n = cp437::decode_utf8(rest, c);
    if (n == 0) {
      // Only the beginning of a sequence, at the end, may wait for more bytes.
      check(rest.size() < 4);
      break;
    }
    check(n <= rest.size());
    rest.remove_prefix(n);
  }
  bool lossy = false;
  const std::string made = cp437::from_utf8(utf8, '?', &lossy);
  check(made.size() <= utf8.size());
  check(cp437::from_utf8(cp437::to_utf8_text(made)) == made);
  // Each character that CP437 lacks is one "?", or nothing when left out.
  const std::string left_out = cp437::from_utf8(utf8, '\0');
  check(lossy == (left_out.size() < made.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  cp437_to_host(bytes);
  host_to_cp437(bytes);
  return 0;
}
