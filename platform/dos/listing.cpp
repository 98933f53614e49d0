#include "platform/dos/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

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
    return host::fail(path_error_from_errno(errno));
  Entry out;
  fill(st, out);
  return out;
}

DirectoryHandle::~DirectoryHandle() {
  if (fd_ >= 0) close(fd_);
}

DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), identity_(other.identity_) {}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    identity_ = other.identity_;
  }
  return *this;
}

Result<DirectoryHandle> DirectoryHandle::adopt(int fd) {
  if (fd < 0) return host::fail(path_error_from_errno(errno));
  DirectoryHandle out;
  out.fd_ = fd;
  struct stat st;
  if (fstat(fd, &st) != 0) return host::fail(path_error_from_errno(errno));
  out.identity_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return out;
}

Result<DirectoryHandle> DirectoryHandle::open(const std::string& host_directory) {
  return adopt(::open(host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

Result<DirectoryHandle> DirectoryHandle::below(std::string_view host_name) const {
  const std::string name{host_name};
  return adopt(openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

Result<DirectoryHandle> DirectoryHandle::above(const Identity& expected) const {
  Result<DirectoryHandle> up = adopt(openat(fd_, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (up && up->identity() != expected) return host::fail(Error::path_not_found);
  return up;
}

Result<> read_directory(const std::string& host_directory,
                        const std::function<void(const EntryView&)>& take) {
  const Result<DirectoryHandle> directory = DirectoryHandle::open(host_directory);
  if (!directory) return host::fail(directory.error());
  return read_directory(*directory, take);
}

Result<> read_directory(const DirectoryHandle& directory, const std::function<void(const EntryView&)>& take) {
  // The stream reads through a handle of its own, so that the directory's stays as it is.
  const int own = fcntl(directory.descriptor(), F_DUPFD_CLOEXEC, 0);
  if (own < 0) return host::fail(path_error_from_errno(errno));
  const detail::Directory dir{fdopendir(own)};
  if (!dir) {
    const int error = errno;
    close(own);
    return host::fail(path_error_from_errno(error));
  }
  rewinddir(dir.get());
  const int handle = dirfd(dir.get());
  while (const dirent* d = readdir(dir.get())) {
    struct stat st;
    EntryView entry;
    if (fstatat(handle, d->d_name, &st, 0) == 0) {
      entry.real_directory = S_ISDIR(st.st_mode) && d->d_type == DT_DIR;
      if (S_ISDIR(st.st_mode) && d->d_type == DT_UNKNOWN) {
        struct stat own_stat;
        entry.real_directory =
            fstatat(handle, d->d_name, &own_stat, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(own_stat.st_mode);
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
  return {};
}

Result<std::vector<Entry>> list_directory(const std::string& host_directory) {
  std::vector<Entry> out;
  const Result<> read = read_directory(host_directory, [&](const EntryView& view) {
    Entry entry;
    entry.host_name = view.host_name;
    entry.name = host::shown_name(entry.host_name);
    entry.directory = view.directory;
    entry.size = view.size;
    entry.modified = view.modified;
    entry.modified_ns = view.modified_ns;
    out.push_back(std::move(entry));
  });
  if (!read) return host::fail(read.error());
  return out;
}

Result<Volume> volume_of(const std::string& host_path) {
  struct statvfs vfs;
  if (statvfs(host_path.c_str(), &vfs) != 0) return host::fail(from_errno(errno));
  const auto id = static_cast<std::uint64_t>(vfs.f_fsid);
  Volume out;
  out.serial = static_cast<std::uint32_t>(id ^ (id >> 32));
  out.free_bytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  return out;
}

}  // namespace dos
