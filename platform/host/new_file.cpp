#include "platform/host/new_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <utility>

#include "platform/host/ending_signals.h"

namespace host {
namespace {

// The one hidden name in the making, for the signal handler to remove. A program makes its
// files one at a time; a second one while the first has its hidden name is refused (EBUSY)
// rather than left unguarded.
char pending_name[PATH_MAX];
std::atomic<bool> pending{false};
EndingSignalHandlers guards;

// Async-signal-safe: the hidden file goes, then the signal does what was there before (the
// default, or the handler of whoever came first), which ends the program.
extern "C" void remove_and_end(int signo, siginfo_t* info, void*) {
  const int saved_errno = errno;
  if (pending.exchange(false)) unlink(pending_name);
  end_as_before(signo, info, guards.before[signo]);
  errno = saved_errno;
}

// Takes `path` as the pending name, with the handlers in place before the file exists, so
// that no moment leaves it behind. False when another name is pending or `path` is too long.
bool guard(const std::string& path) {
  if (path.size() >= sizeof pending_name || pending.load()) return false;
  std::memcpy(pending_name, path.c_str(), path.size() + 1);
  pending = true;
  guards.take(remove_and_end);
  return true;
}

void release(bool remove) {
  if (pending.exchange(false) && remove) unlink(pending_name);
  guards.give_back();
}

// Renames without replacing anything: false with EEXIST when the name is taken.
bool rename_exclusive(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that rename: a hard link is just as exclusive.
  if (link(from, to) != 0) return false;
  unlink(from);
  return true;
}

// Gives the unnamed file behind `fd` the name `name`: 0, or the errno (EEXIST when taken).
int link_unnamed(int fd, const std::string& name) {
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return errno;
  // Without /proc: by the descriptor itself, which needs the right to look up any file.
  return linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string random_letters(std::size_t n) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device source;
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += kLetters[source() % (sizeof kLetters - 1)];
  return out;
}

}  // namespace

NewFile::~NewFile() {
  if (fd_ >= 0) close(fd_);
  if (!hidden_path_.empty()) release(true);
}

NewFile::NewFile(NewFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      folder_(std::move(other.folder_)),
      hidden_(std::move(other.hidden_)),
      hidden_path_(std::exchange(other.hidden_path_, {})) {}

int NewFile::create(const std::string& folder, const std::string& hidden, Naming naming) {
  folder_ = folder;
  hidden_ = hidden;
  if (naming == Naming::unnamed_where_possible) {
    fd_ = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ >= 0) return 0;
    // EOPNOTSUPP: a file system without unnamed files; EISDIR: a kernel that does not know
    // the flag and took it for opening the folder.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
  if (!guard(folder + hidden + "XXXXXX")) return pending.load() ? EBUSY : ENAMETOOLONG;
  fd_ = mkostemp(pending_name, O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    release(false);
    return error;
  }
  hidden_path_ = pending_name;
  // mkstemp makes the file private; the file gets the mode any new file of the user gets.
  fchmod(fd_, new_file_mode());
  return 0;
}

int NewFile::take_free_name(const std::string& name) {
  if (fd_ < 0) return EBADF;
  if (hidden_path_.empty()) return link_unnamed(fd_, name);
  if (!rename_exclusive(hidden_path_.c_str(), name.c_str())) return errno;
  release(false);
  hidden_path_.clear();
  return 0;
}

int NewFile::take_place_of(const std::string& name) {
  if (fd_ < 0) return EBADF;
  // A rename replaces in one step; it needs a name to rename from, guarded as ever.
  if (hidden_path_.empty())
    if (const int error = link_hidden(folder_)) return error;
  if (rename(hidden_path_.c_str(), name.c_str()) != 0) return errno;
  release(false);
  hidden_path_.clear();
  return 0;
}

int NewFile::link_hidden(const std::string& folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = folder + hidden_ + random_letters(6);
    if (!guard(path)) return pending.load() ? EBUSY : ENAMETOOLONG;
    const int error = link_unnamed(fd_, path);
    if (error == 0) {
      hidden_path_ = path;
      return 0;
    }
    release(false);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

}  // namespace host
