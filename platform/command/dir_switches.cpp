#include "platform/command/dir_switches.h"

#include <iterator>

#include "platform/dir_syntax/dir_switches.h"
#include "platform/dos/path.h"

namespace command {

namespace {

// The attribute of a letter after /A, or 0: the bits in the order of DIR's letters.
constexpr std::uint8_t kAttributeBits[] = {kDirectoryAttribute, kHiddenAttribute, kReadOnlyAttribute,
                                           kArchiveAttribute, kSystemAttribute};
static_assert(std::size(kAttributeBits) == dir_syntax::kAttributeLetters.size());

std::uint8_t attribute_of(char letter) {
  const std::size_t at = dir_syntax::kAttributeLetters.find(letter);
  return at == std::string_view::npos ? 0 : kAttributeBits[at];
}

// The option that a switch of one letter sets.
bool& flag_in(DirOptions& options, dir_syntax::Flag flag) {
  switch (flag) {
    case dir_syntax::Flag::subfolders: return options.subfolders;
    case dir_syntax::Flag::bare: return options.bare;
    case dir_syntax::Flag::wide: return options.wide;
    case dir_syntax::Flag::pause: return options.pause;
    case dir_syntax::Flag::lower_case: return options.lower_case;
    case dir_syntax::Flag::separators: return options.separators;
  }
  return options.subfolders;  // not reached: every flag has its case
}

// The letters after /A (the colon taken off): each one wanted, or with "-" before it
// not wanted. None at all lists every entry.
SwitchVerdict read_attributes(std::string_view letters, AttributeFilter& out, std::string& bad) {
  out = {0, 0};
  bool excluded = false;
  for (const char c : letters) {
    if (c == '-' && !excluded) {
      excluded = true;
      continue;
    }
    const std::uint8_t attribute = attribute_of(dos::upper_case(c));
    if (attribute == 0) {
      bad = std::string(1, c);
      return SwitchVerdict::invalid_parameter;
    }
    (excluded ? out.excluded : out.required) |= attribute;
    excluded = false;
  }
  if (excluded) {
    bad.assign(1, '-');
    return SwitchVerdict::invalid_parameter;
  }
  return SwitchVerdict::taken;
}

// The letters after /A or /O, with the colon between them optional.
std::string_view after_colon(std::string_view rest) {
  if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
  return rest;
}

// One switch, the "/" already taken off.
SwitchVerdict read_one(std::string_view text, DirOptions& options, std::string& bad) {
  const bool off = !text.empty() && text.front() == '-';
  const std::string_view body = off ? text.substr(1) : text;
  const char letter = body.empty() ? 0 : dos::upper_case(body.front());
  if (!off && (letter == dir_syntax::kAttributeSwitch || letter == dir_syntax::kOrderSwitch)) {
    const std::string_view letters = after_colon(body.substr(1));
    if (letter == dir_syntax::kAttributeSwitch) return read_attributes(letters, options.attributes, bad);
    char bad_letter = 0;
    if (!parse_order(letters, options.order, bad_letter)) {
      bad = std::string(1, bad_letter);
      return SwitchVerdict::invalid_parameter;
    }
    options.sorted = true;
    return SwitchVerdict::taken;
  }
  const dir_syntax::FlagSwitch* flag = body.size() == 1 ? dir_syntax::flag_switch(letter) : nullptr;
  if (flag == nullptr) {
    bad = std::string{text};
    return SwitchVerdict::invalid_switch;
  }
  flag_in(options, flag->flag) = !off;
  return SwitchVerdict::taken;
}

}  // namespace

SwitchVerdict read_switches(std::string_view word, DirOptions& options, std::string& bad) {
  // "/S/B" is two switches; "/" alone or "//" names none.
  while (!word.empty()) {
    word.remove_prefix(1);
    const std::size_t next = word.find('/');
    const std::string_view text = word.substr(0, next);
    const SwitchVerdict verdict = read_one(text, options, bad);
    if (verdict != SwitchVerdict::taken) return verdict;
    word = next == std::string_view::npos ? std::string_view{} : word.substr(next);
  }
  return SwitchVerdict::taken;
}

}  // namespace command
