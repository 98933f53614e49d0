// The print tools' messages: one line each, held as CP437 bytes. On a terminal they show
// as UTF-8; written to a file or a pipe they stay CP437 and end in CR LF, as DOS text does.
#pragma once

#include <string>
#include <string_view>

namespace zanopress {

void say(int fd, std::string_view cp437_line);

// A host name (UTF-8) in a message: CP437, "?" for what CP437 cannot show.
std::string shown_name(std::string_view host_name);

}  // namespace zanopress
