#include "platform/dos/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/dos/detail/file_mode.h"
#include "platform/dos/detail/host_directory.h"
#include "platform/dos/wildcard.h"
#include "platform/host/write_all.h"

namespace dos {

namespace {

// A character device, a pipe or a socket: what DOS would call a device rather than a file.
bool device_mode(mode_t mode) {
  return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode);
}

// A host error for `path`: a missing name is told apart as a missing file or path.
Error error_for(int host_errno, const Path& path) {
  const Error e = from_errno(host_errno);
  return e == Error::file_not_found ? missing_name(path) : e;
}

// Opens a host file for open_file and create_file. O_NONBLOCK keeps a pipe without a
// writer (or a reader) from hanging the open; it is taken off again at once.
int open_host(const Path& path, int flags) {
  const int fd = ::open(path.host.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Why an open failed. A symbolic link at a name that is not to be followed is refused, as
// DOS refuses a device it cannot use; so is, where only regular files are taken, what
// cannot be opened without a partner (a pipe without a reader, a socket).
Error open_error(int host_errno, const Path& path, bool followed, Takes takes) {
  if (host_errno == ELOOP && !followed) return Error::access_denied;
  if (host_errno == ENXIO && takes == Takes::regular_only) return Error::access_denied;
  return error_for(host_errno, path);
}

// Whether an opened file may be used: not a directory; where only regular files are taken,
// nothing else; for writing, no read-only file (`checked_read_only`).
Result<> may_use(const struct stat& st, Takes takes, bool checked_read_only) {
  if (S_ISDIR(st.st_mode)) return host::fail(Error::access_denied);
  if (takes == Takes::regular_only && !S_ISREG(st.st_mode)) return host::fail(Error::access_denied);
  if (checked_read_only && S_ISREG(st.st_mode) && detail::read_only_mode(st.st_mode))
    return host::fail(Error::access_denied);
  return {};
}

std::string last_name(const std::string& path, char separator) {
  const std::size_t at = path.rfind(separator);
  return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace

File::~File() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

File::File(File&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), device_(std::exchange(other.device_, false)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
    device_ = std::exchange(other.device_, false);
  }
  return *this;
}

bool File::is_same_file(const Path& path) const {
  struct stat mine, theirs;
  if (descriptor_ < 0 || fstat(descriptor_, &mine) != 0 || stat(path.host.c_str(), &theirs) != 0)
    return false;
  return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

Result<std::size_t> File::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(descriptor_, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    return host::fail(errno == EIO ? Error::critical_read_fault : from_errno(errno));
  }
}

Result<> File::write(std::string_view bytes) {
  const int error = host::write_all(descriptor_, bytes);
  if (error == 0) return {};
  return host::fail(error == EIO ? Error::critical_write_fault : from_errno(error));
}

Result<> File::reserve(std::uint64_t offset, std::uint64_t length) {
  // The host checks a process's limit on file sizes when it writes, not when it reserves.
  rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      offset + length > limit.rlim_cur)
    return host::fail(Error::disk_full);
  if (fallocate(descriptor_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(length)) !=
      0)
    return host::fail(from_errno(errno));
  return {};
}

void File::release(std::uint64_t offset, std::uint64_t length) {
  struct stat st;
  if (fstat(descriptor_, &st) != 0) return;
  // Some file systems give back room past the end when a hole is punched there, others
  // (ext4) only when the file is cut to its own length.
  fallocate(descriptor_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
            static_cast<off_t>(length));
  [[maybe_unused]] const int cut = ftruncate(descriptor_, st.st_size);
}

Result<> File::truncate(std::uint64_t length) {
  struct stat st;
  if (fstat(descriptor_, &st) == 0 && !S_ISREG(st.st_mode)) return {};
  if (ftruncate(descriptor_, static_cast<off_t>(length)) != 0) return host::fail(from_errno(errno));
  return {};
}

Result<std::uint64_t> File::seek(std::int64_t offset, Origin origin) {
  const int whence = origin == Origin::start ? SEEK_SET : origin == Origin::current ? SEEK_CUR : SEEK_END;
  const off_t at = lseek(descriptor_, static_cast<off_t>(offset), whence);
  if (at < 0) return host::fail(from_errno(errno));
  return static_cast<std::uint64_t>(at);
}

Result<> File::close() {
  if (descriptor_ < 0) return host::fail(Error::invalid_handle);
  const int result = ::close(std::exchange(descriptor_, -1));
  // The descriptor is gone even when close reports an error (a write-back that failed).
  if (result != 0 && errno != EINTR)
    return host::fail(errno == EIO ? Error::critical_write_fault : from_errno(errno));
  return {};
}

Result<File> open_file(const Path& path, Access access, Takes takes) {
  const int mode = access == Access::read ? O_RDONLY : access == Access::write ? O_WRONLY : O_RDWR;
  const bool follow = access == Access::read && takes == Takes::anything;
  const int fd = open_host(path, mode | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) return host::fail(open_error(errno, path, follow, takes));
  File file{fd, false};
  struct stat st;
  if (fstat(fd, &st) != 0) return host::fail(from_errno(errno));
  if (const Result<> usable = may_use(st, takes, access != Access::read); !usable)
    return host::fail(usable.error());
  file.device_ = device_mode(st.st_mode);
  return file;
}

Result<File> create_file(const Path& path, Takes takes) {
  struct stat st;
  const bool existed = lstat(path.host.c_str(), &st) == 0;
  // Cut only once the file is known to be one that may be cut: O_TRUNC would cut a
  // read-only file that root may open.
  const int fd = open_host(path, O_RDWR | O_CREAT | O_NOFOLLOW);
  if (fd < 0) return host::fail(open_error(errno, path, false, takes));
  File file{fd, false};
  if (fstat(fd, &st) != 0) return host::fail(from_errno(errno));
  if (const Result<> usable = may_use(st, takes, existed); !usable) return host::fail(usable.error());
  if (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) return host::fail(from_errno(errno));
  file.device_ = device_mode(st.st_mode);
  return file;
}

Result<File> append_file(const Path& path) {
  struct stat st;
  const bool existed = lstat(path.host.c_str(), &st) == 0;
  const int fd = open_host(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW);
  if (fd < 0) return host::fail(open_error(errno, path, false, Takes::regular_only));
  File file{fd, false};
  if (fstat(fd, &st) != 0) return host::fail(from_errno(errno));
  if (const Result<> usable = may_use(st, Takes::regular_only, existed); !usable)
    return host::fail(usable.error());
  return file;
}

Result<Temporary> create_temporary(const Path& path) {
  const std::string directory = detail::parent_directory(path.host);
  host::NewFile made;
  if (const int error = made.create((directory == "/" ? "" : directory) + "/", ".verlino-"))
    return host::fail(error_for(error, path));
  // The file's own descriptor, which the File closes; the one of `made` names it.
  const int fd = fcntl(made.fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return host::fail(error_for(errno, path));
  return Temporary{File{fd, false}, std::move(made)};
}

Result<> replace_file(Temporary& from, const Path& to) {
  if (const int error = from.made.take_place_of(to.host)) return host::fail(error_for(error, to));
  return {};
}

bool is_device(const Path& path) {
  struct stat st;
  return stat(path.host.c_str(), &st) == 0 && device_mode(st.st_mode);
}

Result<> delete_file(const Path& path) {
  struct stat st;
  if (lstat(path.host.c_str(), &st) != 0) return host::fail(error_for(errno, path));
  if (S_ISDIR(st.st_mode)) return host::fail(Error::access_denied);
  if (S_ISREG(st.st_mode) && detail::read_only_mode(st.st_mode)) return host::fail(Error::access_denied);
  if (unlink(path.host.c_str()) != 0) return host::fail(error_for(errno, path));
  return {};
}

Result<> rename_file(const Path& from, const Path& to) {
  if (from.drive != to.drive) return host::fail(Error::not_same_device);
  struct stat st;
  if (lstat(from.host.c_str(), &st) != 0) return host::fail(error_for(errno, from));
  if (renameat2(AT_FDCWD, from.host.c_str(), AT_FDCWD, to.host.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return host::fail(error_for(errno, to));
  // A file system without the no-replace rename: look first, then rename.
  if (lstat(to.host.c_str(), &st) == 0) return host::fail(Error::file_exists);
  if (rename(from.host.c_str(), to.host.c_str()) != 0) return host::fail(error_for(errno, to));
  return {};
}

Result<> make_directory(const Path& path) {
  if (mkdir(path.host.c_str(), 0777) != 0) return host::fail(path_error_from_errno(errno));
  return {};
}

Result<> remove_directory(const Path& path) {
  if (rmdir(path.host.c_str()) != 0) return host::fail(path_error_from_errno(errno));
  return {};
}

Result<std::vector<Found>> find_entries(const Path& pattern) {
  std::vector<Found> out;
  if (pattern.host == "/") return host::fail(Error::file_not_found);
  const std::string directory = detail::parent_directory(pattern.host);
  const std::string wanted_host = last_name(pattern.host, '/');
  const std::string wanted_dos = last_name(pattern.dos, '\\');
  const std::string dos_directory = pattern.dos.substr(0, pattern.dos.size() - wanted_dos.size());
  const bool wildcards = has_wildcards(wanted_dos);

  Result<std::vector<Entry>> entries = list_directory(directory);
  if (!entries) return host::fail(entries.error());
  for (Entry& entry : *entries) {
    if (entry.host_name == "." || entry.host_name == "..") continue;
    if (wildcards ? !matches(wanted_dos, entry.name) : entry.host_name != wanted_host) continue;
    Found found;
    found.path.drive = pattern.drive;
    found.path.host = directory == "/" ? "/" + entry.host_name : directory + "/" + entry.host_name;
    found.path.dos = dos_directory;
    for (char c : entry.name) found.path.dos += upper_case(c);
    struct stat st;
    if (stat(found.path.host.c_str(), &st) != 0 && lstat(found.path.host.c_str(), &st) != 0) continue;
    found.hidden = entry.host_name.front() == '.';
    found.system = detail::system_mode(st.st_mode);
    found.read_only = detail::read_only_mode(st.st_mode);
    found.entry = std::move(entry);
    out.push_back(std::move(found));
  }
  if (out.empty()) return host::fail(Error::file_not_found);
  return out;
}

bool can_write_in(const std::string& host_path) {
  struct stat st {};
  return stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         access(host_path.c_str(), W_OK | X_OK) == 0;
}

}  // namespace dos
