// Writing a whole buffer to a file descriptor, however the host splits the writes.
#pragma once

#include <string_view>

namespace host {

// Writes every byte, going on after short writes and interruptions; a descriptor that
// someone made non-blocking is waited on for room, up to `stall_ms` (a second unless told)
// at a time, then it is EAGAIN. Returns 0, or the errno of the write that failed (a write
// that takes nothing counts as EIO). Async-signal-safe: write() and poll() only.
int write_all(int fd, std::string_view bytes, int stall_ms = 1000);

}  // namespace host
