#include "platform/dos/path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "platform/cp437/cp437.h"
#include "platform/dos/detail/host_directory.h"
#include "platform/host/names.h"

namespace dos {

namespace {

// One name of a path, as the host stores it and as DOS shows it.
struct Component {
  std::string host;
  std::string dos;
};
using Components = std::vector<Component>;

// The current directories of the drives other than C: (C:'s is the host's working
// directory), as names below the drive's root.
std::map<char, Components>& drive_directories() {
  static std::map<char, Components> directories;
  return directories;
}
// The root each of those directories was taken under: a changed mapping starts afresh.
std::map<char, std::string>& drive_roots_seen() {
  static std::map<char, std::string> roots;
  return roots;
}

// The host directory a drive stands for, or "" when the drive is unknown. Read each time,
// so that a mapping set while the program runs takes effect.
std::string drive_root(char drive) {
  if (drive == 'C') return "/";
  if (drive < 'A' || drive > 'Z') return "";
  const std::string variable = std::string("VERLINO_DRIVE_") + drive;
  const char* value = std::getenv(variable.c_str());
  if (value == nullptr || value[0] != '/') return "";
  std::string root = value;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool is_forbidden(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return true;
  switch (c) {
    case '"':
    case '+':
    case ',':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
    case ':': return true;
    default: return false;
  }
}

Components split_host(std::string_view host_path) {
  Components out;
  std::size_t i = 0;
  while (i < host_path.size()) {
    const std::size_t end = std::min(host_path.find('/', i), host_path.size());
    if (end > i) {
      std::string name{host_path.substr(i, end - i)};
      out.push_back({name, host::shown_name(name)});
    }
    i = end + 1;
  }
  return out;
}

// The host's working directory; false when it has gone.
bool working_directory(std::string& out) {
  std::unique_ptr<char, decltype(&std::free)> cwd{getcwd(nullptr, 0), &std::free};
  if (!cwd) return false;
  out = cwd.get();
  return true;
}

Result<Components> drive_directory(char drive) {
  if (drive == 'C') {
    std::string cwd;
    if (!working_directory(cwd)) return host::fail(Error::path_not_found);
    return split_host(cwd);
  }
  const std::string root = drive_root(drive);
  auto& seen = drive_roots_seen()[drive];
  auto& directory = drive_directories()[drive];
  if (seen != root) {
    seen = root;
    directory.clear();
  }
  return directory;
}

std::string join_host(const std::string& root, const Components& components) {
  std::string host = root;
  for (const Component& c : components) {
    if (host.empty() || host.back() != '/') host += '/';
    host += c.host;
  }
  return host;
}

std::string join_dos(char drive, const Components& components, bool upper) {
  std::string dos{drive};
  dos += ":\\";
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) dos += '\\';
    for (char c : components[i].dos) dos += upper ? upper_case(c) : c;
  }
  return dos;
}

bool equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper_case(a[i]) != upper_case(b[i])) return false;
  return true;
}

// Finds `name` in the host directory `directory` when it is not there exactly: the one
// entry that equals it without regard to case. Two or more such entries are ambiguous,
// and the name stays as typed. True when it was found.
bool find_without_case(const std::string& directory, Component& name) {
  const detail::Directory dir = detail::open_directory(directory);
  if (!dir) return false;
  Component found;
  int matches = 0;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string host_name = entry->d_name;
    if (host_name == "." || host_name == "..") continue;
    // A "?" that stands for a character CP437 cannot show matches nothing: a typed name
    // with "?" is a wildcard and never looked up here.
    const std::string shown = host::shown_name(host_name);
    if (!equal_folded(shown, name.dos)) continue;
    if (++matches > 1) return false;
    found = {host_name, shown};
  }
  if (matches != 1) return false;
  name = found;
  return true;
}

}  // namespace

char upper_case(char cp437) {
  const auto c = static_cast<unsigned char>(cp437);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  switch (c) {
    case 0x81: return static_cast<char>(0x9A);  // ü Ü
    case 0x82: return static_cast<char>(0x90);  // é É
    case 0x84: return static_cast<char>(0x8E);  // ä Ä
    case 0x86: return static_cast<char>(0x8F);  // å Å
    case 0x87: return static_cast<char>(0x80);  // ç Ç
    case 0x91: return static_cast<char>(0x92);  // æ Æ
    case 0x94: return static_cast<char>(0x99);  // ö Ö
    case 0xA4: return static_cast<char>(0xA5);  // ñ Ñ
    default: return cp437;
  }
}

std::string upper_case(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) out += upper_case(c);
  return out;
}

bool has_wildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

std::string name_to_host(std::string_view dos_name) {
  return cp437::to_utf8_text(dos_name);
}

char current_drive() {
  return 'C';
}

Result<Path> resolve(std::string_view name) {
  char drive = current_drive();
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') {
    const char letter = upper_case(rest[0]);
    if (letter < 'A' || letter > 'Z') return host::fail(Error::invalid_name);
    drive = letter;
    rest.remove_prefix(2);
  }
  for (char c : rest)
    if (is_forbidden(static_cast<unsigned char>(c))) return host::fail(Error::invalid_name);
  const std::string root = drive_root(drive);
  if (root.empty()) return host::fail(Error::invalid_drive);

  Components components;
  if (rest.empty() || !is_separator(rest.front())) {
    const Result<Components> current = drive_directory(drive);
    if (!current) return host::fail(current.error());
    components = *current;
  }
  // Names typed by the user are looked up without regard to case; those of the current
  // directory are the host's own already.
  std::size_t first_typed = components.size();
  std::size_t i = 0;
  while (i < rest.size()) {
    std::size_t end = i;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    const std::string_view part = rest.substr(i, end - i);
    i = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!components.empty()) components.pop_back();
      first_typed = std::min(first_typed, components.size());
      continue;
    }
    components.push_back({name_to_host(part), std::string{part}});
  }

  // Once a name is missing, nothing below it exists and there is nothing more to look up.
  std::string host = root;
  bool exists = true;
  for (std::size_t k = 0; k < components.size(); ++k) {
    Component& c = components[k];
    std::string next = join_host(host, {c});
    struct stat st;
    if (exists && lstat(next.c_str(), &st) != 0) {
      exists = errno == ENOENT && k >= first_typed && !has_wildcards(c.dos) && find_without_case(host, c);
      if (exists) next = join_host(host, {c});
    }
    host = std::move(next);
  }
  if (host.size() >= PATH_MAX) return host::fail(Error::invalid_name);

  return Path{drive, join_dos(drive, components, true), std::move(host)};
}

std::string current_directory(char drive) {
  if (drive_root(drive).empty()) return join_dos(drive, {}, false);
  return join_dos(drive, drive_directory(drive).value_or({}), false);
}

std::string spelled(const Path& path) {
  const std::string root = drive_root(path.drive);
  const std::string_view host = path.host;
  const std::size_t below = root != "/" && host.starts_with(root) ? root.size() : 0;
  return join_dos(path.drive, split_host(host.substr(below)), false);
}

Result<> change_directory(std::string_view path) {
  if (path.empty()) return host::fail(Error::path_not_found);
  const Result<Path> resolved = resolve(path);
  if (!resolved) return host::fail(resolved.error());
  const Path& target = *resolved;
  struct stat st;
  if (stat(target.host.c_str(), &st) != 0) return host::fail(path_error_from_errno(errno));
  if (!S_ISDIR(st.st_mode)) return host::fail(Error::path_not_found);
  if (target.drive == 'C') {
    if (chdir(target.host.c_str()) != 0) return host::fail(path_error_from_errno(errno));
    return {};
  }
  if (access(target.host.c_str(), X_OK) != 0) return host::fail(from_errno(errno));
  const std::string root = drive_root(target.drive);
  drive_roots_seen()[target.drive] = root;
  const std::string below = target.host.substr(std::min(root.size(), target.host.size()));
  drive_directories()[target.drive] = split_host(below);
  return {};
}

bool same_file(const Path& a, const Path& b) {
  struct stat sa, sb;
  const bool a_exists = stat(a.host.c_str(), &sa) == 0;
  const bool b_exists = stat(b.host.c_str(), &sb) == 0;
  if (a_exists && b_exists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (a_exists || b_exists) return false;
  return a.host == b.host;
}

Error missing_name(const Path& path) {
  struct stat st;
  if (stat(detail::parent_directory(path.host).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return Error::path_not_found;
  return Error::file_not_found;
}

}  // namespace dos
