// Internal to platform/dos: host directories: the one that holds a path, and one open for
// reading its entries, closed when dropped.
#pragma once

#include <dirent.h>

#include <memory>
#include <string>

namespace dos::detail {

struct DirectoryCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

inline Directory open_directory(const std::string& host_path) {
  return Directory{opendir(host_path.c_str())};
}

// The host directory that holds `host_path` ("/" for a name in the root).
inline std::string parent_directory(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : host_path.substr(0, slash);
}

}  // namespace dos::detail
