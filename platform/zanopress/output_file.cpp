#include "platform/zanopress/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/cp437/cp437.h"
#include "platform/host/names.h"
#include "platform/host/write_all.h"

namespace zanopress {
namespace {

constexpr int kMaxBesideNames = 9999;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary file in the making, for the signal handler to remove.
char temporary_name[PATH_MAX];
std::atomic<bool> temporary_pending{false};
struct sigaction saved_actions[std::size(kSignals)];

extern "C" void remove_temporary_and_die(int signo) {
  if (temporary_pending.load()) unlink(temporary_name);
  signal(signo, SIG_DFL);
  raise(signo);
}

void guard_temporary() {
  struct sigaction action {};
  action.sa_handler = remove_temporary_and_die;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &saved_actions[i]);
  temporary_pending = true;
}

void release_temporary(bool remove) {
  if (!temporary_pending.exchange(false)) return;
  if (remove) unlink(temporary_name);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &saved_actions[i], nullptr);
}

std::string failure(const std::string& shown, int error) {
  switch (error) {
    case ENOSPC: return std::string("Kein Platz mehr auf dem Datenträger für "_cp437) + shown + ".";
    case EACCES:
    case EPERM:
    case EROFS: return std::string("Keine Erlaubnis, "_cp437) + shown + std::string(" zu schreiben."_cp437);
    case EISDIR: return shown + std::string(" ist ein Verzeichnis, keine Datei."_cp437);
    default:
      return std::string("Die Datei "_cp437) + shown + std::string(" kann nicht geschrieben werden."_cp437);
  }
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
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

}  // namespace

PdfFile::~PdfFile() {
  if (fd_ >= 0 && owns_fd_) close(fd_);
  release_temporary(true);
}

int PdfFile::create_temporary(const std::string& dir) {
  const std::string pattern = dir + ".zanprint.XXXXXX";
  if (pattern.size() >= sizeof temporary_name) return ENAMETOOLONG;
  std::memcpy(temporary_name, pattern.c_str(), pattern.size() + 1);
  // The handler is in place before the file exists, so that no moment leaves it behind.
  guard_temporary();
  fd_ = mkostemp(temporary_name, O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    release_temporary(false);
    return error;
  }
  // mkstemp makes the file private; the PDF gets the mode any new file of the user gets.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd_, 0666 & ~mask);
  return 0;
}

Result<> PdfFile::open_as_asked(const std::string& out) {
  name_ = out;
  if (out == "-") {
    mode_ = Mode::in_place;
    fd_ = STDOUT_FILENO;
    owns_fd_ = false;
    return {};
  }
  struct stat link {
  }, st{};
  const bool exists = lstat(out.c_str(), &link) == 0;
  const bool is_link = exists && S_ISLNK(link.st_mode);
  const bool target_exists = exists && stat(out.c_str(), &st) == 0;
  if (target_exists && S_ISDIR(st.st_mode)) return failure(host::shown_name(out), EISDIR);
  if (!exists || (target_exists && S_ISREG(st.st_mode))) {
    target_ = out;
    if (is_link) {
      // The link stays; its target gets the new contents.
      std::unique_ptr<char, decltype(&std::free)> real(realpath(out.c_str(), nullptr), &std::free);
      if (!real) return failure(host::shown_name(out), errno);
      target_ = real.get();
    }
    if (const int error = create_temporary(folder_of(target_))) return failure(host::shown_name(out), error);
    mode_ = Mode::replace;
    return {};
  }
  // A device, a FIFO, or a link to what is not there yet: written where it is, as asked.
  fd_ = open(out.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (target_exists ? 0 : O_CREAT | O_TRUNC), 0666);
  if (fd_ < 0) return failure(host::shown_name(out), errno);
  mode_ = Mode::in_place;
  return {};
}

Result<> PdfFile::open_beside(const std::string& job_path) {
  target_ = job_path;
  mode_ = Mode::beside;
  beside_error_ = create_temporary(folder_of(job_path));
  if (!beside_error_) return {};
  // A folder that takes no new file may still hold a job that prints: the PDF for the
  // printer is made elsewhere then, and only the fallback beside the job fails.
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  if (dir.back() != '/') dir += '/';
  if (create_temporary(dir) == 0) return {};
  return failure(host::shown_name(pdf_name_beside(job_path)), beside_error_);
}

Result<> PdfFile::write(std::string_view bytes) {
  if (!write_error_) write_error_ = host::write_all(fd_, bytes);
  if (!write_error_) return {};
  return failure(host::shown_name(mode_ == Mode::beside ? pdf_name_beside(target_) : name_), write_error_);
}

int PdfFile::sync_and_close() {
  int error = write_error_;
  struct stat st {};
  // Only a file keeps what it was given; a device or a pipe has nothing to sync.
  if (!error && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && fsync(fd_) != 0) error = errno;
  if (owns_fd_ && close(fd_) != 0 && !error) error = errno;
  fd_ = -1;
  return error;
}

Result<> PdfFile::finish() {
  if (const int error = sync_and_close()) return failure(host::shown_name(name_), error);
  if (mode_ == Mode::replace) {
    if (rename(temporary_name, target_.c_str()) != 0) return failure(host::shown_name(name_), errno);
    release_temporary(false);
  }
  return {};
}

Result<> PdfFile::keep_beside() {
  const std::string first = pdf_name_beside(target_);
  if (const int error = sync_and_close()) return failure(host::shown_name(first), error);
  if (beside_error_) return failure(host::shown_name(first), beside_error_);
  for (int n = 1; n <= kMaxBesideNames; ++n) {
    const std::string name = pdf_name_beside(target_, n);
    if (rename_exclusive(temporary_name, name.c_str())) {
      release_temporary(false);
      name_ = name;
      return {};
    }
    if (errno != EEXIST) return failure(host::shown_name(name), errno);
  }
  return failure(host::shown_name(first), EEXIST);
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
