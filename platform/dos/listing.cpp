#include "platform/dos/listing.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>

#include "platform/dos/detail/host_directory.h"
#include "platform/dos/path.h"
#include "platform/host/names.h"

namespace dos {

namespace {

void fill(const struct stat& st, Entry& out) {
  out.directory = S_ISDIR(st.st_mode);
  out.size = out.directory ? 0 : static_cast<std::uint64_t>(st.st_size);
  out.modified = st.st_mtim.tv_sec;
  out.modified_ns = static_cast<std::int32_t>(st.st_mtim.tv_nsec);
}

}  // namespace

Error examine(const std::string& host_path, Entry& out) {
  struct stat st;
  if (stat(host_path.c_str(), &st) != 0 && lstat(host_path.c_str(), &st) != 0)
    return path_error_from_errno(errno);
  fill(st, out);
  return Error::none;
}

Error list_directory(const std::string& host_directory, std::vector<Entry>& out) {
  out.clear();
  const detail::Directory dir = detail::open_directory(host_directory);
  if (!dir) return path_error_from_errno(errno);
  std::string prefix = host_directory;
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  while (const dirent* d = readdir(dir.get())) {
    Entry entry;
    entry.host_name = d->d_name;
    entry.name = host::shown_name(entry.host_name);
    if (examine(prefix + entry.host_name, entry) != Error::none) continue;  // gone meanwhile
    out.push_back(std::move(entry));
  }
  return Error::none;
}

Error volume_of(const std::string& host_path, Volume& out) {
  struct statvfs vfs;
  if (statvfs(host_path.c_str(), &vfs) != 0) return from_errno(errno);
  const auto id = static_cast<std::uint64_t>(vfs.f_fsid);
  out.serial = static_cast<std::uint32_t>(id ^ (id >> 32));
  out.free_bytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  return Error::none;
}

}  // namespace dos
