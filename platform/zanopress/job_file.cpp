#include "platform/zanopress/job_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp437/cp437.h"
#include "platform/host/names.h"

namespace zanopress {

std::string job_read_failure(const std::string& host_path, int error) {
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

Result<int> open_job_file(const std::string& host_path) {
  const auto refuse = [&](const struct stat& st) {
    return S_ISDIR(st.st_mode)
               ? job_read_failure(host_path, EISDIR)
               : host::shown_name(host_path) + std::string(" ist keine gewöhnliche Datei."_cp437);
  };
  // Looked at before it is opened, so that a device is never opened at all.
  struct stat st {};
  if (stat(host_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return host::fail(refuse(st));
  // O_NONBLOCK: should a FIFO take the name meanwhile, it opens at once instead of waiting
  // for a writer, and is refused below.
  const int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return host::fail(job_read_failure(host_path, errno));
  if (fstat(fd, &st) != 0) {
    const int error = errno;
    close(fd);
    return host::fail(job_read_failure(host_path, error));
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return host::fail(refuse(st));
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace zanopress
