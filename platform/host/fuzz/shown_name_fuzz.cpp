// Fuzz target of host names as the system shows them. The bytes are a host name (UTF-8,
// or not). Whatever comes, the shown name holds no control code (none below 32, no DEL),
// so that no name cuts a DOS text (Ctrl-Z), splits its line (CR, LF) or starts an escape
// sequence; on a terminal it shows without a single control code; it has at most a byte
// for each byte of the name; and a shown name handed back to the host shows as itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cp437/cp437.h"
#include "platform/host/names.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const std::string shown = host::shown_name(name);
  check(shown.size() <= name.size());
  for (const char c : shown) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  check(host::shown_name(cp437::to_utf8_text(shown)) == shown);
  const std::string on_terminal = cp437::to_terminal_text(shown);
  std::string_view terminal = on_terminal;
  while (!terminal.empty()) {
    char32_t c = 0;
    const std::size_t n = cp437::decode_utf8(terminal, c);
    check(n >= 1 && c != 0xFFFD);
    check(c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F));
    terminal.remove_prefix(n);
  }
  return 0;
}
