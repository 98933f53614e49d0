// Starting another program and waiting for it, as DOS's load-and-execute service does,
// and the environment that a program passes on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"
#include "platform/dos/result.h"

namespace dos {

// Starts the host program `host_path` with `arguments` after argv[0] (bytes passed as
// they are), on this program's standard handles and with its environment unchanged, and
// waits until it has ended. While it runs, this program ignores SIGINT and SIGQUIT as a
// shell does, so that Ctrl+C reaches the child only; the child starts with their default
// handling and an empty signal mask. SIGTERM and SIGHUP that come meanwhile are passed on
// to the child; once it has ended (after 2 s it is killed), this program ends by that
// signal as it would have without a child, its own handlers (the terminal's restoring)
// included. Gives the child's exit status, or 128 + the signal that ended it (0 when its
// status is lost). Errors: insufficient_memory (ENOMEM), file_not_found, path_not_found,
// access_denied, bad_format (ENOEXEC), and the others of from_errno.
Result<int> run_program(const std::string& host_path, const std::vector<std::string>& arguments);

// The longest argument that run_program can pass to `host_path` after `arguments`, with
// the environment as it is now: Linux's longest single argument (128 KiB less its
// terminating zero), or less where the environment takes so much of the host's room for
// a program's arguments and environment together (ARG_MAX) that less is left.
std::size_t argument_room(const std::string& host_path, const std::vector<std::string>& arguments);

// Sets (or replaces) an environment value of this program, which the programs that it
// starts inherit.
void set_environment_value(const std::string& name, const std::string& value);

// The value of the first environment string that begins with exactly `name` and "=",
// compared byte for byte (so "comspec=" does not count for COMSPEC).
std::optional<std::string> environment_value(std::string_view name);

}  // namespace dos
