#include "platform/dos/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>

#include "platform/dos/detail/file_mode.h"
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

Result<Entry> examine(const std::string& host_path) {
  struct stat st;
  if (stat(host_path.c_str(), &st) != 0 && lstat(host_path.c_str(), &st) != 0)
    return path_error_from_errno(errno);
  Entry out;
  fill(st, out);
  return out;
}

Error read_directory(const std::string& host_directory, const std::function<void(const EntryView&)>& take) {
  const detail::Directory dir = detail::open_directory(host_directory);
  if (!dir) return path_error_from_errno(errno);
  const int handle = dirfd(dir.get());
  while (const dirent* d = readdir(dir.get())) {
    struct stat st;
    EntryView entry;
    if (fstatat(handle, d->d_name, &st, 0) == 0) {
      entry.real_directory = S_ISDIR(st.st_mode) && d->d_type == DT_DIR;
      if (S_ISDIR(st.st_mode) && d->d_type == DT_UNKNOWN) {
        struct stat own;
        entry.real_directory =
            fstatat(handle, d->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(own.st_mode);
      }
    } else if (fstatat(handle, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;  // gone meanwhile
    }
    entry.host_name = d->d_name;
    entry.directory = S_ISDIR(st.st_mode);
    entry.read_only = detail::read_only_mode(st.st_mode);
    entry.system = detail::system_mode(st.st_mode);
    entry.size = entry.directory ? 0 : static_cast<std::uint64_t>(st.st_size);
    entry.modified = st.st_mtim.tv_sec;
    entry.modified_ns = static_cast<std::int32_t>(st.st_mtim.tv_nsec);
    take(entry);
  }
  return Error::none;
}

Result<std::vector<Entry>> list_directory(const std::string& host_directory) {
  std::vector<Entry> out;
  const Error e = read_directory(host_directory, [&](const EntryView& view) {
    Entry entry;
    entry.host_name = view.host_name;
    entry.name = host::shown_name(entry.host_name);
    entry.directory = view.directory;
    entry.size = view.size;
    entry.modified = view.modified;
    entry.modified_ns = view.modified_ns;
    out.push_back(std::move(entry));
  });
  if (e != Error::none) return e;
  return out;
}

Result<Volume> volume_of(const std::string& host_path) {
  struct statvfs vfs;
  if (statvfs(host_path.c_str(), &vfs) != 0) return from_errno(errno);
  const auto id = static_cast<std::uint64_t>(vfs.f_fsid);
  Volume out;
  out.serial = static_cast<std::uint32_t>(id ^ (id >> 32));
  out.free_bytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  return out;
}

}  // namespace dos
