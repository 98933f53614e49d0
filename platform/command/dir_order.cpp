#include "platform/command/dir_order.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/dir_syntax/dir_switches.h"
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

// The collating sequence and DOS's upper case as tables, made once.
struct Tables {
  std::array<unsigned char, 256> collated{};
  std::array<unsigned char, 256> upper{};
  Tables() {
    for (int b = 0; b < 256; ++b) {
      collated[static_cast<std::size_t>(b)] = collate(static_cast<char>(b));
      upper[static_cast<std::size_t>(b)] = static_cast<unsigned char>(dos::upper_case(static_cast<char>(b)));
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

unsigned char byte_at(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// Collated first, then upper case, then the bytes as they are: a total order in which
// "a" and "A" still differ.
int compare_text(std::string_view a, std::string_view b) {
  const Tables& t = tables();
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int d = t.collated[byte_at(a, i)] - t.collated[byte_at(b, i)];
    if (d != 0) return d;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = 0; i < n; ++i) {
    const int d = t.upper[byte_at(a, i)] - t.upper[byte_at(b, i)];
    if (d != 0) return d;
  }
  return a.compare(b);
}

bool is_dot_entry(std::string_view name) {
  return name == "." || name == "..";
}

// Where a name's extension begins (after its last "."), or npos for none: "." and
// ".." and a name that only begins with "." have none.
std::size_t extension_dot(std::string_view name) {
  if (is_dot_entry(name)) return std::string_view::npos;
  const auto dot = name.rfind('.');
  return dot == 0 ? std::string_view::npos : dot;
}

std::string_view extension(std::string_view name) {
  const auto dot = extension_dot(name);
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

std::string_view stem(std::string_view name) {
  return name.substr(0, extension_dot(name));
}

template <typename T>
int three_way(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

std::int64_t minute_of(std::int64_t seconds) {
  return seconds >= 0 ? seconds / 60 : (seconds - 59) / 60;
}

int compare_by(char letter, const Folder& folder, const FolderEntry& a, const FolderEntry& b) {
  switch (letter) {
    case 'G': return three_way(!a.directory(), !b.directory());
    case 'N': {
      // The name before the extension first, so that "A.TXT" comes before "AB.TXT".
      const std::string_view na = folder.name(a), nb = folder.name(b);
      const int d = compare_text(stem(na), stem(nb));
      return d != 0 ? d : compare_text(extension(na), extension(nb));
    }
    case 'E': return compare_text(extension(folder.name(a)), extension(folder.name(b)));
    case 'S': return three_way(a.size, b.size);
    // By the minute that the listing shows: entries of one minute tie and fall back to the
    // name, rather than to seconds that nobody sees.
    case 'D': return three_way(minute_of(a.modified), minute_of(b.modified));
    default: return 0;
  }
}

int compare_entries(const Folder& folder, const FolderEntry& a, const FolderEntry& b,
                    const std::vector<SortKey>& keys) {
  for (const SortKey& key : keys) {
    const int d = compare_by(key.letter, folder, a, b);
    if (d != 0) return key.reverse ? -d : d;
  }
  return compare_by('N', folder, a, b);
}

// The folded key: bytes that compare (shorter first where one is the other's start) as
// the entries compare on their keys. Sizes and times are big-endian numbers; a name or
// an extension is its collated bytes and a 0 (no name holds a 0 byte), and ends the key,
// because upper case and the bytes themselves decide only where the collated names tie.
// Where keys tie, the entries are compared in full. A reversed key has its bytes
// inverted.
void append_key(std::string& out, const Folder& folder, const FolderEntry& e,
                const std::vector<SortKey>& keys) {
  const Tables& t = tables();
  auto number = [&out](std::uint64_t n, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
  };
  auto text = [&](std::string_view s) {
    const std::size_t at = out.size();
    out.resize(at + s.size() + 1);  // the 0 at its end comes with it
    for (std::size_t i = 0; i < s.size(); ++i) out[at + i] = static_cast<char>(t.collated[byte_at(s, i)]);
  };
  auto one = [&](char letter) {
    switch (letter) {
      case 'G': out += static_cast<char>(e.directory() ? 0 : 1); return false;
      case 'S': number(e.size, 8); return false;
      case 'D':
        number(static_cast<std::uint64_t>(minute_of(e.modified)) ^ (std::uint64_t{1} << 63), 8);
        return false;
      case 'N': text(stem(folder.name(e))); return true;
      case 'E': text(extension(folder.name(e))); return true;
      default: return false;
    }
  };
  for (const SortKey& key : keys) {
    const std::size_t begin = out.size();
    const bool last = one(key.letter);
    if (key.reverse)
      for (std::size_t i = begin; i < out.size(); ++i) out[i] = static_cast<char>(~out[i]);
    if (last) return;
  }
  one('N');
}

struct Item {
  std::uint64_t prefix;  // the key's first 8 bytes, big-endian: most comparisons end here
  std::uint32_t index;
};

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
    if (dir_syntax::kOrderLetters.find(letter) == std::string_view::npos) {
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

std::vector<std::uint32_t> listing_order(const Folder& folder, const std::vector<SortKey>& keys) {
  const std::size_t count = folder.size();
  std::string key_bytes;
  std::vector<std::uint32_t> key_at(count + 1);
  std::vector<Item> items(count);
  for (std::size_t i = 0; i < count; ++i) {
    key_at[i] = static_cast<std::uint32_t>(key_bytes.size());
    append_key(key_bytes, folder, folder[i], keys);
    std::uint64_t prefix = 0;
    for (std::size_t k = 0; k < 8; ++k) {
      const std::size_t at = key_at[i] + k;
      prefix = prefix << 8 | (at < key_bytes.size() ? byte_at(key_bytes, at) : 0u);
    }
    items[i] = {prefix, static_cast<std::uint32_t>(i)};
  }
  key_at[count] = static_cast<std::uint32_t>(key_bytes.size());
  auto key = [&](std::uint32_t i) {
    return std::string_view{key_bytes}.substr(key_at[i], key_at[i + 1] - key_at[i]);
  };
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int d = key(a.index).compare(key(b.index));
    if (d != 0) return d < 0;
    const int full = compare_entries(folder, folder[a.index], folder[b.index], keys);
    return full != 0 ? full < 0 : a.index < b.index;
  });
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = items[i].index;
  return order;
}

}  // namespace command
