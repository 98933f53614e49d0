#include "platform/host/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace host {

int write_all(int fd, std::string_view bytes, int stall_ms) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, stall_ms) > 0) continue;
      return EAGAIN;
    }
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace host
