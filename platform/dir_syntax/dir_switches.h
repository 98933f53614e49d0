// DIR's switches as DOS users type them, in one table: the interpreter's DIR reads its
// switches by it, and verlino's print job builder tells by it where a typed path ends and
// its switches begin, so that a switch that DIR takes is never quoted as part of a name.
//
// /S subfolders, /B bare names, /W wide, /P a pause after each screenful, /L lower case,
// /C thousands separators, each also with "-" to switch it off (/-C); /A and /A:letters of
// attributes, /O and /O:sort letters, each letter also with "-" before it; several
// switches may touch ("/S/B"); letters in either case.
#pragma once

#include <string_view>

namespace dir_syntax {

// The switches of one letter.
enum class Flag { subfolders, bare, wide, pause, lower_case, separators };
struct FlagSwitch {
  char letter;  // upper case
  Flag flag;
};
inline constexpr FlagSwitch kFlagSwitches[] = {
    {'S', Flag::subfolders}, {'B', Flag::bare},       {'W', Flag::wide},
    {'P', Flag::pause},      {'L', Flag::lower_case}, {'C', Flag::separators},
};

// The switches with letters after them (":" between optional), and their letters.
inline constexpr char kAttributeSwitch = 'A';
inline constexpr std::string_view kAttributeLetters =
    "DHRAS";  // directory, hidden, read-only, archive, system
inline constexpr char kOrderSwitch = 'O';
inline constexpr std::string_view kOrderLetters = "GNESD";  // folders first, name, extension, size, date

// The switch of a letter in either case, or nullptr.
const FlagSwitch* flag_switch(char letter);
// Whether `letter`, in either case, is one of `letters` (upper case).
bool is_letter_of(char letter, std::string_view letters);

// Whether `word` is one or more of DIR's switches, touching ("/S", "/S/B", "/A:-H",
// "/O:GNE", "/-C"), each of them one that DIR takes.
bool is_switch_word(std::string_view word);

}  // namespace dir_syntax
