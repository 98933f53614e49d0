// Writing a whole buffer to a file descriptor, however the host splits the writes.
#pragma once

#include <string_view>

namespace host {

// Writes every byte, going on after short writes and interruptions; a descriptor that
// someone made non-blocking is waited on for room, up to a second at a time. Returns 0, or
// the errno of the write that failed (a write that takes nothing counts as EIO).
// Async-signal-safe: write() and poll() only.
int write_all(int fd, std::string_view bytes);

}  // namespace host
