#include "platform/zanopress/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/cp437/cp437.h"
#include "platform/host/names.h"
#include "platform/host/write_all.h"

namespace zanopress {
namespace {

using namespace std::chrono_literals;

constexpr int kMaxBesideNames = 9999;
constexpr char kHidden[] = ".zanprint.";
// How often an open FIFO is tried again while it waits for its reader: no event tells
// when one comes.
constexpr auto kReaderLook = 20ms;

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string real_path(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

// The descriptor that `path` names, its links followed one by one: an entry of the
// program's own descriptor folder (/proc/self/fd/N, which /dev/stdout and /dev/fd/N lead
// to). Opened again by its name it would be a new, truncating open of what the shell gave.
std::optional<int> named_descriptor(std::string path) {
  const std::string own[] = {real_path("/proc/self/fd"), real_path("/proc/thread-self/fd")};
  for (int hop = 0; hop < 40; ++hop) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash + 1 < path.size()) {
      const std::string base = path.substr(slash + 1);
      const std::string folder = real_path(slash == 0 ? "/" : path.substr(0, slash));
      if (base.find_first_not_of("0123456789") == std::string::npos && base.size() < 10 && !folder.empty() &&
          (folder == own[0] || folder == own[1]))
        return std::atoi(base.c_str());
    }
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) return std::nullopt;
    const std::string next(target, static_cast<std::size_t>(n));
    path = next.starts_with('/') ? next : folder_of(path) + next;
  }
  return std::nullopt;
}

// Opens a FIFO for writing once a reader has it open, waiting at most `bound`: the
// descriptor, or -1 with errno (ENXIO when no reader came). The descriptor stays
// non-blocking, so that a reader that stops reading is waited for with a bound too.
int open_fifo(const std::string& path, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 || errno != ENXIO || std::chrono::steady_clock::now() >= deadline) return fd;
    const timespec nap{0, std::chrono::nanoseconds(kReaderLook).count()};
    nanosleep(&nap, nullptr);
  }
}

}  // namespace

PdfFile::~PdfFile() {
  if (fd_ >= 0 && owns_fd_) close(fd_);
}

std::string PdfFile::failure(const std::string& shown, int error) const {
  switch (error) {
    case ENOSPC:
    case EFBIG: return std::string("Kein Platz mehr auf dem Datenträger für "_cp437) + shown + ".";
    case EACCES:
    case EPERM:
    case EROFS: return std::string("Keine Erlaubnis, "_cp437) + shown + std::string(" zu schreiben."_cp437);
    case EISDIR: return shown + std::string(" ist ein Verzeichnis, keine Datei."_cp437);
    case ENXIO:
    case EAGAIN: {
      const auto seconds = std::chrono::ceil<std::chrono::seconds>(stall_bound_).count();
      return "Niemand liest aus " + shown + " (nach " + std::to_string(seconds) + " s aufgegeben).";
    }
    default:
      return std::string("Die Datei "_cp437) + shown + std::string(" kann nicht geschrieben werden."_cp437);
  }
}

Result<> PdfFile::open_as_asked(const std::string& out, std::chrono::milliseconds bound) {
  name_ = out;
  mode_ = Mode::in_place;
  std::optional<int> descriptor = out == "-" ? STDOUT_FILENO : named_descriptor(out);
  if (descriptor) {
    const int flags = fcntl(*descriptor, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
      return host::fail(failure(host::shown_name(out), EBADF));
    fd_ = *descriptor;
    return {};
  }
  struct stat link {
  }, st{};
  const bool exists = lstat(out.c_str(), &link) == 0;
  const bool is_link = exists && S_ISLNK(link.st_mode);
  const bool target_exists = exists && stat(out.c_str(), &st) == 0;
  if (target_exists && S_ISDIR(st.st_mode)) return host::fail(failure(host::shown_name(out), EISDIR));
  if (!exists || (target_exists && S_ISREG(st.st_mode))) {
    target_ = out;
    if (is_link) {
      // The link stays; its target gets the new contents.
      target_ = real_path(out);
      if (target_.empty()) return host::fail(failure(host::shown_name(out), errno));
    }
    if (const int error = made_.create(folder_of(target_), kHidden))
      return host::fail(failure(host::shown_name(out), error));
    mode_ = Mode::replace;
    fd_ = made_.fd();
    return {};
  }
  // A device, a FIFO, or a link to what is not there yet: written where it is, as asked.
  owns_fd_ = true;
  if (target_exists && S_ISFIFO(st.st_mode)) {
    stall_bound_ = bound;
    fd_ = open_fifo(out, bound);
  } else {
    fd_ = open(out.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (target_exists ? 0 : O_CREAT | O_TRUNC), 0666);
  }
  if (fd_ < 0) return host::fail(failure(host::shown_name(out), errno));
  return {};
}

Result<> PdfFile::open_beside(const std::string& job_path) {
  target_ = job_path;
  mode_ = Mode::beside;
  beside_error_ = made_.create(folder_of(job_path), kHidden);
  if (beside_error_) {
    // A folder that takes no new file may still hold a job that prints: the PDF for the
    // printer is made elsewhere then, and only the fallback beside the job fails.
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    if (dir.back() != '/') dir += '/';
    if (made_.create(dir, kHidden) != 0)
      return host::fail(failure(host::shown_name(pdf_name_beside(job_path)), beside_error_));
  }
  fd_ = made_.fd();
  return {};
}

Result<> PdfFile::write(std::string_view bytes) {
  if (!write_error_) write_error_ = host::write_all(fd_, bytes, static_cast<int>(stall_bound_.count()));
  if (!write_error_) return {};
  return host::fail(
      failure(host::shown_name(mode_ == Mode::beside ? pdf_name_beside(target_) : name_), write_error_));
}

int PdfFile::sync() {
  struct stat st {};
  // Only a file keeps what it was given; a device or a pipe has nothing to sync.
  if (!write_error_ && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && fsync(fd_) != 0) return errno;
  return write_error_;
}

Result<> PdfFile::finish() {
  int error = sync();
  if (owns_fd_) {
    if (close(fd_) != 0 && !error) error = errno;
    fd_ = -1;
  }
  if (!error && mode_ == Mode::replace) error = made_.take_place_of(target_);
  if (error) return host::fail(failure(host::shown_name(name_), error));
  return {};
}

Result<> PdfFile::keep_beside() {
  const std::string first = pdf_name_beside(target_);
  if (const int error = sync()) return host::fail(failure(host::shown_name(first), error));
  if (beside_error_) return host::fail(failure(host::shown_name(first), beside_error_));
  for (int n = 1; n <= kMaxBesideNames; ++n) {
    const std::string name = pdf_name_beside(target_, n);
    const int error = made_.take_free_name(name);
    if (!error) {
      name_ = name;
      return {};
    }
    if (error != EEXIST) return host::fail(failure(host::shown_name(name), error));
  }
  return host::fail(failure(host::shown_name(first), EEXIST));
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

std::string pdf_name_beside(const std::string& job_path, int n) {
  const std::string first = pdf_name_beside(job_path);
  if (n <= 1) return first;
  return first.substr(0, first.size() - 4) + "-" + std::to_string(n) + ".pdf";
}

}  // namespace zanopress
