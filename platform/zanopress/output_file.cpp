#include "platform/zanopress/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/cp437/cp437.h"
#include "platform/host/names.h"
#include "platform/host/write_all.h"

namespace zanopress {
namespace {

// The temporary file in the making, for the signal handler to remove.
char g_temporary[4096];
std::atomic<bool> g_pending{false};

extern "C" void remove_temporary_and_die(int signo) {
  if (g_pending.load()) unlink(g_temporary);
  signal(signo, SIG_DFL);
  raise(signo);
}

class SignalGuard {
 public:
  SignalGuard() {
    struct sigaction action {};
    action.sa_handler = remove_temporary_and_die;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &saved_[i]);
  }
  ~SignalGuard() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
  }

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction saved_[std::size(kSignals)];
};

std::string failure(const std::string& host_path, int error) {
  const std::string name = host::shown_name(host_path);
  switch (error) {
    case ENOSPC: return std::string("Kein Platz mehr auf dem Datenträger für "_cp437) + name + ".";
    case EACCES:
    case EPERM:
    case EROFS: return std::string("Keine Erlaubnis, "_cp437) + name + std::string(" zu schreiben."_cp437);
    default:
      return std::string("Die Datei "_cp437) + name + std::string(" kann nicht geschrieben werden."_cp437);
  }
}

}  // namespace

bool write_whole_file(const std::string& host_path, std::string_view bytes, std::string& message) {
  const std::size_t slash = host_path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : host_path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
  std::string temporary = dir + "." + base + ".XXXXXX";
  if (temporary.size() >= sizeof g_temporary) {
    message = failure(host_path, ENAMETOOLONG);
    return false;
  }

  SignalGuard guard;
  std::memcpy(g_temporary, temporary.c_str(), temporary.size() + 1);
  int fd = mkstemp(g_temporary);
  if (fd < 0) {
    message = failure(host_path, errno);
    return false;
  }
  g_pending = true;
  const auto fail = [&](int error) {
    if (fd >= 0) close(fd);
    unlink(g_temporary);
    g_pending = false;
    message = failure(host_path, error);
    return false;
  };

  // mkstemp makes the file private; the PDF gets the mode any new file of the user gets.
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0) return fail(errno);
  if (const int error = host::write_all(fd, bytes); error != 0) return fail(error);
  if (fsync(fd) != 0) return fail(errno);
  const int closed = close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  if (rename(g_temporary, host_path.c_str()) != 0) return fail(errno);
  g_pending = false;
  return true;
}

std::string pdf_name_beside(const std::string& job_path) {
  const std::size_t slash = job_path.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = job_path.rfind('.');
  std::string name = (dot != std::string::npos && dot > base) ? job_path.substr(0, dot) : job_path;
  name += ".pdf";
  if (name == job_path) name += ".pdf";
  return name;
}

}  // namespace zanopress
