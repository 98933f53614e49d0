#include "platform/command/console_io.h"

#include <unistd.h>

#include <cerrno>

#include "platform/cp437/cp437.h"
#include "platform/dos/files.h"

namespace command {

namespace {

bool write_all(int handle, std::string_view bytes) {
  std::size_t written = 0;
  return dos::write_handle(handle, bytes.data(), bytes.size(), written) == dos::Error::none;
}

}  // namespace

bool is_terminal(int handle) {
  return isatty(handle) == 1;
}

bool write_text(int handle, std::string_view cp437) {
  if (is_terminal(handle)) return write_all(handle, cp437::to_utf8_text(cp437));
  return write_all(handle, cp437);
}

void say(std::string_view cp437_line) {
  std::string line{cp437_line};
  line += "\r\n";
  write_text(kOutput, line);
}

void complain(std::string_view cp437_line) {
  std::string line{cp437_line};
  line += "\r\n";
  write_text(kErrors, line);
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
  if (is_terminal(0)) return cp437::from_utf8(bytes, '?');
  return bytes;
}

}  // namespace command
