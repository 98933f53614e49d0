// The kitty keyboard protocol's numbers for the keys that have no character of their own
// (ESC [ number ; modifiers u). They lie in Unicode's private use area.
#pragma once

namespace pc::kitty {

inline constexpr long kFirstFunctional = 57344;  // the private use area that the protocol takes
inline constexpr long kLastFunctional = 63743;

inline constexpr long kScrollLock = 57359;
inline constexpr long kPrintScreen = 57361;
inline constexpr long kPause = 57362;

// The numeric keypad.
inline constexpr long kPad0 = 57399, kPad9 = 57408;
inline constexpr long kPadDecimal = 57409, kPadDivide = 57410, kPadMultiply = 57411, kPadSubtract = 57412,
                      kPadAdd = 57413, kPadEnter = 57414, kPadSeparator = 57416, kPadLeft = 57417,
                      kPadRight = 57418, kPadUp = 57419, kPadDown = 57420, kPadPageUp = 57421,
                      kPadPageDown = 57422, kPadHome = 57423, kPadEnd = 57424, kPadInsert = 57425,
                      kPadDelete = 57426, kPadBegin = 57427;

// The event sub-field of the modifiers: 1 press, 2 repeat, 3 release.
inline constexpr int kRelease = 3;

}  // namespace pc::kitty
