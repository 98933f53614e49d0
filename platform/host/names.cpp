#include "platform/host/names.h"

#include "platform/cp437/cp437.h"

namespace host {

std::string shown_name(std::string_view host_name) {
  std::string shown = cp437::from_utf8(host_name, '?');
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

}  // namespace host
