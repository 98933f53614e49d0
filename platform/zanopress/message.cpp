#include "platform/zanopress/message.h"

#include <unistd.h>

#include <cerrno>

#include "platform/cp437/cp437.h"

namespace zanopress {

void say(int fd, std::string_view cp437_line) {
  std::string out;
  if (isatty(fd)) {
    out = cp437::to_utf8_text(cp437_line) + "\n";
  } else {
    out = std::string(cp437_line) + "\r\n";
  }
  std::string_view rest = out;
  while (!rest.empty()) {
    const ssize_t n = write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to complain to
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string shown_name(std::string_view host_name) {
  return cp437::from_utf8(host_name, '?');
}

}  // namespace zanopress
