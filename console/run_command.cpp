// The one bridge to other programs. The interpreter is started as "INTERPRETER /C
// COMMAND", the command one argument with its CP437 bytes as they are (the interpreter
// converts what crosses to the host), or with no arguments for an empty command, which
// gives its interactive prompt.
#include "console/run_command.h"

#include <optional>
#include <string>
#include <vector>

#include "console/detail/error_numbers.h"
#include "console/detail/screen.h"
#include "console/run_error.h"
#include "platform/cp437/cp437.h"
#include "platform/dos/path.h"
#include "platform/dos/program.h"
#include "platform/installed/installed.h"

namespace console {

namespace {

// The interpreter: COMSPEC (its name exactly in upper case), a DOS name or a host path;
// without it verlino's own interpreter, found from verlino's executable (beside it in the
// build tree, in lib/verlino of an installed tree). That is the counterpart of DOS's
// \COMMAND.COM: the root of a Linux system holds no interpreter of ours. An empty COMSPEC
// names nothing, and starting it fails.
std::string interpreter() {
  const std::optional<std::string> comspec = dos::environment_value("COMSPEC");
  if (!comspec) return installed::helper_program("command.com");
  if (comspec->empty()) return "";
  const dos::Result<dos::Path> path = dos::resolve(cp437::from_utf8(*comspec));
  return path ? path->host : *comspec;
}

}  // namespace

void run_command(const Text& command) {
  OperationEntry entry{__builtin_return_address(0)};
  // DOS's command tail held 127 bytes; Linux has none: the bound is what the host can hand
  // to the interpreter as one argument. Finding the interpreter changes nothing, so a
  // command beyond it still ends the program before anything has changed or started.
  const std::string program = interpreter();
  if (static_cast<std::size_t>(command.length()) > dos::argument_room(program, {"/C"}))
    run_error(kIllegalCall);
  std::vector<std::string> arguments;
  if (!command.empty()) arguments = {"/C", command.bytes()};

  detail::screen_step_aside();
  const dos::Result<int> started = dos::run_program(program, arguments);  // the exit code is not looked at
  detail::screen_take_back();

  if (!started) run_error(started.error() == dos::Error::insufficient_memory ? kOutOfMemory : kIllegalCall);
}

}  // namespace console
