#include "platform/command/names.h"

#include <sys/stat.h>

#include <algorithm>

namespace command {

void split_last(std::string_view name, std::string& folder, std::string& last) {
  std::size_t cut = name.find_last_of("\\/");
  if (cut == std::string_view::npos) cut = name.size() >= 2 && name[1] == ':' ? 1 : std::string_view::npos;
  if (cut == std::string_view::npos) {
    folder.clear();
    last = name;
    return;
  }
  folder = name.substr(0, cut + 1);
  last = name.substr(cut + 1);
}

dos::Path inside(const dos::Path& folder, const dos::Entry& entry) {
  dos::Path out = folder;
  if (out.dos.empty() || out.dos.back() != '\\') out.dos += '\\';
  for (char c : entry.name) out.dos += dos::upper_case(c);
  if (out.host.empty() || out.host.back() != '/') out.host += '/';
  out.host += entry.host_name;
  return out;
}

dos::Result<std::vector<dos::Found>> find_matches(std::string_view name, bool files_only) {
  const dos::Result<dos::Path> pattern = dos::resolve(name);
  if (!pattern) return host::fail(pattern.error());
  dos::Result<std::vector<dos::Found>> found = dos::find_entries(*pattern);
  if (!found) return host::fail(found.error());
  std::vector<dos::Found> out;
  for (dos::Found& f : *found)
    if (!files_only || f.normal()) out.push_back(std::move(f));
  std::sort(out.begin(), out.end(), [](const dos::Found& a, const dos::Found& b) {
    const std::string x = dos::upper_case(a.entry.name), y = dos::upper_case(b.entry.name);
    return x != y ? x < y : a.entry.host_name < b.entry.host_name;
  });
  if (out.empty()) return host::fail(dos::Error::file_not_found);
  return out;
}

Simple switches_apart(const Simple& command) {
  Simple out = command;
  out.words.clear();
  for (std::size_t i = 0; i < command.words.size(); ++i) {
    const Word& word = command.words[i];
    std::size_t cut = std::string::npos;
    if (i > 0 && !word.has_quotes && !word.is_switch()) {
      for (std::size_t at = word.text.find('/'); at != std::string::npos; at = word.text.find('/', at + 1)) {
        const std::string before = word.text.substr(0, at);
        const dos::Result<dos::Path> path = dos::resolve(before);
        struct stat st;
        const bool a_file = path && stat(path->host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
        if (dos::has_wildcards(before) || a_file) {
          cut = at;
          break;
        }
      }
    }
    if (cut == std::string::npos) {
      out.words.push_back(word);
      continue;
    }
    out.words.push_back({word.text.substr(0, cut), word.quoted.substr(0, cut), false});
    // "/o/s" is two switches.
    for (std::size_t at = cut; at < word.text.size();) {
      const std::size_t end = std::min(word.text.find('/', at + 1), word.text.size());
      out.words.push_back({word.text.substr(at, end - at), word.quoted.substr(at, end - at), false});
      at = end;
    }
  }
  return out;
}

}  // namespace command
