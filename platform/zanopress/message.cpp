#include "platform/zanopress/message.h"

#include <unistd.h>

#include "platform/cp437/cp437.h"
#include "platform/host/write_all.h"

namespace zanopress {

void say(int fd, std::string_view cp437_line) {
  std::string out;
  if (isatty(fd)) {
    out = cp437::to_utf8_text(cp437_line) + "\n";
  } else {
    out = std::string(cp437_line) + "\r\n";
  }
  host::write_all(fd, out);  // nowhere left to complain to when it fails
}

std::string shown_name(std::string_view host_name) {
  return cp437::from_utf8(host_name, '?');
}

}  // namespace zanopress
