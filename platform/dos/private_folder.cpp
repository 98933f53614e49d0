#include "platform/dos/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "platform/host/ending_signals.h"

namespace dos {

namespace {

// Shared with the signal handlers: written before they are armed.
char folder_path[PATH_MAX];
int folder_fd = -1;
volatile sig_atomic_t armed = 0;
host::EndingSignalHandlers handlers;
// Taken once: a second take would keep our own handler as the one to go back to.
bool handlers_taken = false;

// A folder below ours deeper than this is left; nothing that the program starts makes one.
constexpr int kDeepest = 8;

// Removes what the open folder `dir` holds, folders depth first, no link followed.
// Async-signal-safe: system calls only. Entries go while the folder is read, so it is read
// again until a pass removes nothing.
void empty_folder(int dir, int depth) {
  alignas(dirent64) char buffer[4096];
  for (bool removed = true; removed;) {
    removed = false;
    if (lseek(dir, 0, SEEK_SET) != 0) return;
    for (ssize_t n; (n = getdents64(dir, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (unlinkat(dir, name, 0) == 0) {
          removed = true;
          continue;
        }
        if (errno != EISDIR || depth >= kDeepest) continue;
        const int sub = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        empty_folder(sub, depth + 1);
        close(sub);
        if (unlinkat(dir, name, AT_REMOVEDIR) == 0) removed = true;
      }
    }
  }
}

// Async-signal-safe.
void remove_now() {
  if (!armed) return;
  armed = 0;
  empty_folder(folder_fd, 0);
  close(folder_fd);
  folder_fd = -1;
  rmdir(folder_path);
}

extern "C" void remove_job_folder_and_end(int signo, siginfo_t* info, void*) {
  const int saved_errno = errno;
  remove_now();
  host::end_as_before(signo, info, handlers.before[signo]);
  errno = saved_errno;
}

}  // namespace

Result<std::string> make_private_folder(const std::vector<std::string>& parents, const std::string& prefix) {
  Error last = Error::path_not_found;
  for (const std::string& parent : parents) {
    if (parent.empty()) continue;
    std::string pattern = parent;
    if (pattern.back() != '/') pattern += '/';
    pattern += prefix + ".XXXXXX";
    if (pattern.size() >= sizeof folder_path) {
      last = Error::invalid_name;
      continue;
    }
    std::memcpy(folder_path, pattern.c_str(), pattern.size() + 1);
    if (mkdtemp(folder_path) == nullptr) {
      last = path_error_from_errno(errno);
      continue;
    }
    folder_fd = open(folder_path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder_fd < 0) {
      last = path_error_from_errno(errno);
      rmdir(folder_path);
      continue;
    }
    // Armed before any file can lie in it.
    armed = 1;
    if (!std::exchange(handlers_taken, true)) handlers.take(remove_job_folder_and_end);
    return std::string{folder_path};
  }
  return host::fail(last);
}

void remove_private_folder() {
  remove_now();
}

}  // namespace dos
