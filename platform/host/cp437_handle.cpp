#include "platform/host/cp437_handle.h"

#include <unistd.h>

#include <string>

#include "platform/cp437/cp437.h"
#include "platform/host/terminal_charset.h"
#include "platform/host/write_all.h"

namespace host {

bool is_terminal(int fd) {
  return isatty(fd) == 1;
}

bool write_text(int fd, std::string_view cp437) {
  if (is_terminal(fd)) return write_all(fd, terminal_charset().text(cp437::to_terminal_text(cp437))) == 0;
  return write_all(fd, cp437) == 0;
}

bool write_line(int fd, std::string_view cp437_line) {
  std::string line{cp437_line};
  line += "\r\n";
  return write_text(fd, line);
}

}  // namespace host
