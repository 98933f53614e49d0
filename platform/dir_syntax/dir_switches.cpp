#include "platform/dir_syntax/dir_switches.h"

namespace dir_syntax {

namespace {

// Switch letters are ASCII; a letter beyond it is no switch's in either case.
char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The letters after /A or /O, the ":" already taken off: each of `letters`, with one "-"
// before it or not.
bool are_letters(std::string_view rest, std::string_view letters) {
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '-' && i + 1 < rest.size()) ++i;
    if (!is_letter_of(rest[i], letters)) return false;
  }
  return true;
}

// One switch, its "/" taken off.
bool is_one_switch(std::string_view text) {
  if (text.empty()) return false;
  const char letter = ascii_upper(text.front());
  if (letter == kAttributeSwitch || letter == kOrderSwitch) {
    std::string_view rest = text.substr(1);
    if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
    return are_letters(rest, letter == kAttributeSwitch ? kAttributeLetters : kOrderLetters);
  }
  if (text.front() == '-') text.remove_prefix(1);
  return text.size() == 1 && flag_switch(text.front()) != nullptr;
}

}  // namespace

const FlagSwitch* flag_switch(char letter) {
  for (const FlagSwitch& s : kFlagSwitches)
    if (s.letter == ascii_upper(letter)) return &s;
  return nullptr;
}

bool is_letter_of(char letter, std::string_view letters) {
  return letter != '\0' && letters.find(ascii_upper(letter)) != std::string_view::npos;
}

bool is_switch_word(std::string_view word) {
  if (word.size() < 2 || word.front() != '/') return false;
  while (!word.empty()) {
    word.remove_prefix(1);
    const std::size_t next = word.find('/');
    if (!is_one_switch(word.substr(0, next))) return false;
    word = next == std::string_view::npos ? std::string_view{} : word.substr(next);
  }
  return true;
}

}  // namespace dir_syntax
