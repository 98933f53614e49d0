#include "platform/installed/installed.h"

#include <unistd.h>

#include <climits>

namespace installed {

namespace {

bool exists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

// The folder above this program's folder: the tree's prefix when it is installed.
std::string tree_folder() {
  std::string folder = program_folder();
  folder.resize(folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/'));
  return folder;
}

}  // namespace

std::string program_folder() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "";
  std::string path{buffer, static_cast<std::size_t>(length)};
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  path.resize(slash);
  return path;
}

std::string helper_program(std::string_view name) {
  const std::string folder = program_folder();
  const std::string beside = folder + "/" + std::string{name};
  if (exists(beside)) return beside;
  return tree_folder() + "/" VERLINO_HELPER_DIR "/" + std::string{name};
}

std::string shared_file(std::string_view name) {
  return tree_folder() + "/" VERLINO_SHARED_DIR "/" + std::string{name};
}

}  // namespace installed
