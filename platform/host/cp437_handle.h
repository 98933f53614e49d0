// CP437 text written to a host handle: on a terminal as the glyphs the PC shows for its
// bytes (in the terminal's character set, platform/host/terminal_charset.h), so that no byte of a file name
// or a file's content can become an escape sequence; written to a file or a pipe, the bytes themselves, as
// DOS wrote them.
#pragma once

#include <string_view>

namespace host {

bool is_terminal(int fd);

// Writes CP437 text; false when the handle takes no more (a full disk, a closed pipe).
bool write_text(int fd, std::string_view cp437);

// Writes one message line and its line end. The line end is CR LF everywhere: in a file
// it is DOS's, and on a terminal it starts the next line whatever the terminal's output
// modes are (a raw terminal does not turn LF into CR LF).
bool write_line(int fd, std::string_view cp437_line);

}  // namespace host
