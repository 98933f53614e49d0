// Internal to platform/dos: a host directory open for reading its entries, closed when dropped.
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

}  // namespace dos::detail
