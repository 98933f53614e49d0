#include "platform/pc/key.h"

#include <array>

#include "platform/pc/scan_codes.h"

namespace pc {
namespace {

constexpr std::array<std::uint8_t, 128> kAsciiScan = [] {
  std::array<std::uint8_t, 128> s{};
  auto row = [&](const char* plain, const char* shifted, int first) {
    for (int i = 0; plain[i]; ++i) {
      s[static_cast<unsigned char>(plain[i])] = static_cast<std::uint8_t>(first + i);
      s[static_cast<unsigned char>(shifted[i])] = static_cast<std::uint8_t>(first + i);
    }
  };
  row("1234567890-=", "!@#$%^&*()_+", 2);
  row("qwertyuiop[]", "QWERTYUIOP{}", 16);
  row("asdfghjkl;'`", "ASDFGHJKL:\"~", 30);
  row("\\zxcvbnm,./", "|ZXCVBNM<>?", 43);
  s[' '] = scan::kSpace;
  s[code::kTab] = scan::kTab;
  s[code::kEnter] = scan::kEnter;
  s[code::kBackspace] = scan::kBackspace;
  s[code::kDelete] = scan::kBackspace;
  s[code::kEsc] = scan::kEsc;
  for (char c : {'\\', ']', '^', '_'}) s[code::ctrl(c)] = s[static_cast<unsigned char>(c)];
  return s;
}();

}  // namespace

std::uint8_t scan_of_character(std::uint8_t c) {
  return c < kAsciiScan.size() ? kAsciiScan[c] : 0;
}

Key key_for_byte(std::uint8_t byte) {
  if (byte >= code::ctrl('A') && byte <= code::ctrl('Z') && byte != code::kBackspace && byte != code::kTab &&
      byte != code::kEnter)
    return Key{byte, kAsciiScan['a' + byte - 1]};
  return Key{byte, scan_of_character(byte)};
}

}  // namespace pc
