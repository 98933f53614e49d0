#include "platform/dos/wildcard.h"

#include "platform/dos/path.h"

namespace dos {

namespace {

struct Parts {
  std::string_view name;
  std::string_view extension;
  bool has_dot = false;  // "X." has an empty extension, "X" none at all
};

Parts split(std::string_view name) {
  if (name == "." || name == "..") return {name, {}, false};
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, {}, false};
  return {name.substr(0, dot), name.substr(dot + 1), true};
}

bool part_matches(std::string_view pattern, std::string_view part) {
  std::size_t at = 0;
  for (const char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (at < part.size()) ++at;
      continue;
    }
    if (at == part.size() || upper_case(p) != upper_case(part[at])) return false;
    ++at;
  }
  return at == part.size();
}

std::string mapped_part(std::string_view pattern, std::string_view part) {
  std::string out;
  std::size_t at = 0;
  for (const char p : pattern) {
    if (p == '*') {
      if (at < part.size()) out += part.substr(at);
      break;
    }
    if (p == '?') {
      if (at < part.size()) out += part[at];
    } else {
      out += p;
    }
    ++at;
  }
  return out;
}

// The pattern of the extension: a pattern without one takes any where its name holds "*".
std::string_view extension_pattern(const Parts& pattern) {
  if (pattern.has_dot) return pattern.extension;
  return pattern.name.find('*') != std::string_view::npos ? "*" : "";
}

}  // namespace

bool matches(std::string_view pattern, std::string_view name) {
  const Parts p = split(pattern);
  const Parts n = split(name);
  return part_matches(p.name, n.name) && part_matches(extension_pattern(p), n.extension);
}

std::string map_name(std::string_view pattern, std::string_view name) {
  const Parts p = split(pattern);
  const Parts n = split(name);
  std::string out = mapped_part(p.name, n.name);
  const std::string extension = mapped_part(extension_pattern(p), n.extension);
  if (!extension.empty()) out += '.' + extension;
  return out;
}

}  // namespace dos
