#include "platform/command/program_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/dos/path.h"
#include "platform/host/names.h"

namespace command {

namespace {

bool is_program(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

std::vector<std::string> candidates(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    const std::string plain{name};
    return {plain + ".COM", plain + ".EXE", plain};
  }
  const std::string extension = dos::upper_case(name.substr(dot + 1));
  if (extension == "EXE" || extension == "COM") return {std::string{name}, std::string{name.substr(0, dot)}};
  return {std::string{name}};
}

// The candidate in a folder (a DOS name, "" for the current directory), or "".
std::string look_in(const std::string& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (const dos::Result<dos::Path> path = dos::resolve(folder + name); path && is_program(path->host))
      return path->host;
  return "";
}

// A PATH folder whose name DOS would not take (a "+" in it, say) is searched by its host
// name, with the names in their exact case.
std::string look_in_host(const std::string& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string host = folder + "/" + dos::name_to_host(name);
    if (is_program(host)) return host;
  }
  return "";
}

}  // namespace

std::string find_program(std::string_view dos_name) {
  if (dos_name.empty() || dos::has_wildcards(dos_name)) return "";
  const std::vector<std::string> names = candidates(dos_name);
  if (dos_name.find_first_of("\\/:") != std::string_view::npos) return look_in("", names);
  if (std::string found = look_in("", names); !found.empty()) return found;

  const char* path = std::getenv("PATH");
  std::string_view folders = path == nullptr ? "" : path;
  while (!folders.empty()) {
    const auto colon = folders.find(':');
    const std::string folder{folders.substr(0, colon)};
    folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
    if (folder.empty() || folder.front() != '/') continue;  // only absolute folders: "" is not "."
    const std::string dos_folder = host::shown_name(folder) + "/";
    std::string found = dos::resolve(dos_folder) ? look_in(dos_folder, names) : look_in_host(folder, names);
    if (!found.empty()) return found;
  }
  return "";
}

}  // namespace command
