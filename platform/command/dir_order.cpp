#include "platform/command/dir_order.h"

#include <algorithm>
#include <string>

#include "platform/dos/path.h"

namespace command {

namespace {

// A letter's place in the collating sequence: upper case, accents folded to the plain
// letter.
unsigned char collate(char c) {
  const auto u = static_cast<unsigned char>(dos::upper_case(c));
  switch (u) {
    case 0x8E:
    case 0x8F:
    case 0x92:
    case 0x83:
    case 0x85:
    case 0xA0: return 'A';  // Ä Å Æ â à á
    case 0x80: return 'C';  // Ç
    case 0x90:
    case 0x88:
    case 0x89:
    case 0x8A: return 'E';  // É ê ë è
    case 0x8B:
    case 0x8C:
    case 0x8D:
    case 0xA1: return 'I';  // ï î ì í
    case 0xA5: return 'N';  // Ñ
    case 0x99:
    case 0x93:
    case 0x95:
    case 0xA2: return 'O';  // Ö ô ò ó
    case 0x9A:
    case 0x96:
    case 0x97:
    case 0xA3: return 'U';  // Ü û ù ú
    case 0x98: return 'Y';  // ÿ
    case 0xE1: return 'S';  // ß
    default: return u;
  }
}

int compare_text(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int d = collate(a[i]) - collate(b[i]);
    if (d != 0) return d;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = 0; i < n; ++i) {
    const int d =
        static_cast<unsigned char>(dos::upper_case(a[i])) - static_cast<unsigned char>(dos::upper_case(b[i]));
    if (d != 0) return d;
  }
  return a.compare(b);
}

bool is_dot_entry(std::string_view name) {
  return name == "." || name == "..";
}

std::string_view extension(std::string_view name) {
  if (is_dot_entry(name)) return {};
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

std::string_view stem(std::string_view name) {
  if (is_dot_entry(name)) return name;
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

template <typename T>
int three_way(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

std::int64_t minute_of(std::int64_t seconds) {
  return seconds >= 0 ? seconds / 60 : (seconds - 59) / 60;
}

int compare_by(char letter, const dos::Entry& a, const dos::Entry& b) {
  switch (letter) {
    case 'G': return three_way(!a.directory, !b.directory);
    case 'N': {
      // The name before the extension first, so that "A.TXT" comes before "AB.TXT".
      const int d = compare_text(stem(a.name), stem(b.name));
      return d != 0 ? d : compare_text(extension(a.name), extension(b.name));
    }
    case 'E': return compare_text(extension(a.name), extension(b.name));
    case 'S': return three_way(a.size, b.size);
    // By the minute that the listing shows: entries of one minute tie and fall back to the
    // name, rather than to seconds that nobody sees.
    case 'D': return three_way(minute_of(a.modified), minute_of(b.modified));
    default: return 0;
  }
}

}  // namespace

bool parse_order(std::string_view letters, std::vector<SortKey>& out, char& bad) {
  out.clear();
  if (letters.empty()) {
    out = {{'G', false}, {'N', false}};
    return true;
  }
  bool reverse = false;
  for (char c : letters) {
    if (c == '-') {
      reverse = true;
      continue;
    }
    const char letter = dos::upper_case(c);
    if (std::string_view{"GNESD"}.find(letter) == std::string_view::npos) {
      bad = c;
      return false;
    }
    out.push_back({letter, reverse});
    reverse = false;
  }
  if (reverse) {
    bad = '-';
    return false;
  }
  return true;
}

void sort_entries(std::vector<dos::Entry>& entries, const std::vector<SortKey>& keys) {
  std::stable_sort(entries.begin(), entries.end(), [&](const dos::Entry& a, const dos::Entry& b) {
    for (const SortKey& key : keys) {
      const int d = compare_by(key.letter, a, b);
      if (d != 0) return key.reverse ? d > 0 : d < 0;
    }
    return compare_by('N', a, b) < 0;
  });
}

}  // namespace command
