#include "platform/command/dir_switches.h"

#include "platform/dos/path.h"

namespace command {

namespace {

// The attribute of a letter after /A, or 0.
std::uint8_t attribute_of(char letter) {
  switch (letter) {
    case 'D': return kDirectoryAttribute;
    case 'H': return kHiddenAttribute;
    case 'R': return kReadOnlyAttribute;
    case 'A': return kArchiveAttribute;
    case 'S': return kSystemAttribute;
    default: return 0;
  }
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
  if (!off && (letter == 'A' || letter == 'O')) {
    const std::string_view letters = after_colon(body.substr(1));
    if (letter == 'A') return read_attributes(letters, options.attributes, bad);
    char bad_letter = 0;
    if (!parse_order(letters, options.order, bad_letter)) {
      bad = std::string(1, bad_letter);
      return SwitchVerdict::invalid_parameter;
    }
    options.sorted = true;
    return SwitchVerdict::taken;
  }
  bool* flag = nullptr;
  if (body.size() == 1) {
    switch (letter) {
      case 'S': flag = &options.subfolders; break;
      case 'B': flag = &options.bare; break;
      case 'W': flag = &options.wide; break;
      case 'P': flag = &options.pause; break;
      case 'L': flag = &options.lower_case; break;
      case 'C': flag = &options.separators; break;
      default: break;
    }
  }
  if (flag == nullptr) {
    bad = std::string{text};
    return SwitchVerdict::invalid_switch;
  }
  *flag = !off;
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
