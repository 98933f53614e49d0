// The PC's keys by name: the character codes that keys give, and the scan codes of the
// US keyboard's keys and of the extended keys (character code 0), as INT 16h reports them.
#pragma once

#include <cstdint>

namespace pc {

// Character codes.
namespace code {

inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kLineFeed = 10;  // Ctrl+Enter
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEsc = 27;
inline constexpr std::uint8_t kDelete = 127;  // Ctrl+Backspace
// The code that the keyboard gives for a key it drops: whoever reads it, ignores it.
inline constexpr std::uint8_t kDropped = 253;
// The prefix of the grey cursor keys of an enhanced keyboard (INT 16h function 10h).
inline constexpr std::uint8_t kGreyKey = 0xE0;

// Ctrl with a letter or one of @ [ \ ] ^ _: the character's code with bit 6 cleared
// (Ctrl+A 1, Ctrl+[ 27).
constexpr std::uint8_t ctrl(char c) {
  return static_cast<std::uint8_t>((c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) & 0x1F);
}

}  // namespace code

// Scan codes.
namespace scan {

inline constexpr std::uint8_t kBreak = 0;  // Ctrl+Break, with character code 0
inline constexpr std::uint8_t kEsc = 1;
// The digit row: 1 to 0, "-" and "=".
inline constexpr std::uint8_t k1 = 2, kEquals = 13;
inline constexpr std::uint8_t kCtrl2 = 3;  // Ctrl+2 (NUL)
inline constexpr std::uint8_t kBackspace = 14;
inline constexpr std::uint8_t kTab = 15;  // also Shift+Tab, with character code 0
inline constexpr std::uint8_t kEnter = 28;
inline constexpr std::uint8_t kSpace = 57;

// The keys of the letters, with Alt (character code 0): Q to P, A to L, Z to M.
inline constexpr std::uint8_t kAltQ = 16, kAltP = 25;
inline constexpr std::uint8_t kAltA = 30, kAltL = 38;
inline constexpr std::uint8_t kAltZ = 44, kAltM = 50;
// Alt with the digit row's keys 1 to 0, "-" and "=".
inline constexpr std::uint8_t kAlt1 = 120, kAltEquals = 131;

inline constexpr std::uint8_t kF1 = 59, kF2 = 60, kF10 = 68;
inline constexpr std::uint8_t kShiftF1 = 84, kShiftF10 = 93;
inline constexpr std::uint8_t kCtrlF1 = 94, kCtrlF10 = 103;
inline constexpr std::uint8_t kAltF1 = 104, kAltF10 = 113;
inline constexpr std::uint8_t kF11 = 133, kF12 = 134;
inline constexpr std::uint8_t kShiftF11 = 135, kShiftF12 = 136;
inline constexpr std::uint8_t kCtrlF11 = 137, kCtrlF12 = 138;
inline constexpr std::uint8_t kAltF11 = 139, kAltF12 = 140;

// The cursor block; the separate cursor keys give the scan codes of their keypad twins.
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kCenter = 76, kRight = 77,
                              kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr std::uint8_t kCtrlPrtSc = 114;
inline constexpr std::uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118,
                              kCtrlHome = 119, kCtrlPgUp = 132, kCtrlUp = 141, kCtrlCenter = 143,
                              kCtrlDown = 145, kCtrlIns = 146, kCtrlDel = 147;
inline constexpr std::uint8_t kCtrlTab = 148;
inline constexpr std::uint8_t kAltHome = 151, kAltUp = 152, kAltPgUp = 153, kAltLeft = 155, kAltRight = 157,
                              kAltEnd = 159, kAltDown = 160, kAltPgDn = 161, kAltIns = 162, kAltDel = 163;
inline constexpr std::uint8_t kAltTab = 165;

// The numeric keypad's keys that have no twin above.
inline constexpr std::uint8_t kPadMinus = 74, kPadPlus = 78, kPadStar = 55, kPadSlash = 53;

}  // namespace scan
}  // namespace pc
