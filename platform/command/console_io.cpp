#include "platform/command/console_io.h"

#include <unistd.h>

#include <cerrno>

#include "platform/cp437/cp437.h"
#include "platform/host/cp437_handle.h"

namespace command {

void say(std::string_view cp437_line) {
  host::write_line(kOutput, cp437_line);
}

int complain(std::string_view cp437_line) {
  host::write_line(kErrors, cp437_line);
  return 1;
}

std::optional<std::string> read_line() {
  std::string bytes;
  bool any = false;
  for (;;) {
    char c;
    const ssize_t n = ::read(0, &c, 1);
    if (n < 0 && errno == EINTR) return std::string{};  // Ctrl+C: the line is dropped
    if (n <= 0) break;
    any = true;
    if (c == '\n') break;
    if (c != '\r') bytes += c;
  }
  if (!any) return std::nullopt;
  if (host::is_terminal(0)) return cp437::from_utf8(bytes, '?');
  return bytes;
}

}  // namespace command
