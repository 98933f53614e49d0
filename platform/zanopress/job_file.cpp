#include "platform/zanopress/job_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp437/cp437.h"
#include "platform/host/names.h"

namespace zanopress {
namespace {

std::string failure(const std::string& host_path, int error) {
  const std::string name = host::shown_name(host_path);
  switch (error) {
    case ENOENT:
    case ENOTDIR: return std::string("Datei "_cp437) + name + std::string(" nicht gefunden."_cp437);
    case EACCES:
    case EPERM: return std::string("Kein Zugriff auf die Datei "_cp437) + name + ".";
    case EISDIR: return name + std::string(" ist ein Verzeichnis, keine Datei."_cp437);
    default: return std::string("Die Datei "_cp437) + name + std::string(" kann nicht gelesen werden."_cp437);
  }
}

}  // namespace

bool read_job_file(const std::string& host_path, std::string& bytes, std::string& message) {
  const int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    message = failure(host_path, errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    message = failure(host_path, EISDIR);
    return false;
  }
  bytes.clear();
  char buffer[65536];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      message = failure(host_path, error);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return true;
}

}  // namespace zanopress
