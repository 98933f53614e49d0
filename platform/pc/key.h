// A key as the PC's keyboard buffer holds it, and the US keyboard's keys that type the
// ASCII characters.
#pragma once

#include <cstdint>

namespace pc {

// `code` is the character code (0 for an extended key, then `scan` tells which), `scan`
// the scan code (platform/pc/scan_codes.h). Ctrl+Break is {0, 0}.
struct Key {
  std::uint8_t code;
  std::uint8_t scan;
  friend bool operator==(const Key&, const Key&) = default;
};

// The scan code of the key that types the ASCII character `c` (Ctrl with \ ] 6 - for 28
// to 31); 0 where no key types it, and for every byte from 0x80 up.
std::uint8_t scan_of_character(std::uint8_t c);

// The key that one byte of redirected input stands for: the byte as its character code,
// with the scan code of the key that types it (Ctrl with the letter for 1 to 26).
Key key_for_byte(std::uint8_t byte);

}  // namespace pc
