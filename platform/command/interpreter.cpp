#include "platform/command/interpreter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/command/console_io.h"
#include "platform/command/devices.h"
#include "platform/command/internal_commands.h"
#include "platform/command/messages.h"
#include "platform/command/names.h"
#include "platform/command/parser.h"
#include "platform/command/program_search.h"
#include "platform/command/redirection.h"
#include "platform/cp437/cp437.h"
#include "platform/dos/path.h"
#include "platform/dos/program.h"

namespace command {

namespace {

bool splits_name(std::string_view upper_name) {
  return find_internal(upper_name) != nullptr || upper_name == "EXIT";
}

int run_program(const Simple& command) {
  const std::string host = find_program(command.words[0].text);
  if (host.empty()) return complain(message::kBadCommand);
  // Arguments cross to the host as UTF-8, one word each.
  std::vector<std::string> arguments;
  for (std::size_t i = 1; i < command.words.size(); ++i)
    arguments.push_back(cp437::to_utf8_text(command.words[i].text));
  const dos::Result<int> exit_code = dos::run_program(host, arguments);
  if (exit_code) return *exit_code;
  return complain(exit_code.error() == dos::Error::insufficient_memory ? message::kNoMemory
                                                                       : message::kBadCommand);
}

int run_simple(const Simple& command, bool& exit_requested) {
  Redirected redirected;
  if (!redirected.apply(command.redirections)) return 1;
  if (command.words.empty()) return 0;  // "> NAME" alone creates the file
  const Word& name = command.words[0];
  if (!name.has_quotes) {
    const std::string upper_name = dos::upper_case(name.text);
    // "X:" changes the current drive, of which there is one unless others are mapped.
    if (upper_name.size() == 2 && upper_name[1] == ':' && command.words.size() == 1) {
      if (upper_name[0] != dos::current_drive() || !dos::resolve(upper_name))
        return complain(message::kInvalidDrive);
      return 0;
    }
    const Internal internal = find_internal(upper_name);
    if (internal != nullptr || upper_name == "EXIT") {
      const Simple apart = switches_apart(command);
      if (asks_for_help(apart)) return show_help(upper_name) ? 0 : 1;
      if (internal != nullptr) {
        const int status = internal(apart);
        end_if_broken_off();
        return status;
      }
      exit_requested = true;
      return 0;
    }
  }
  return run_program(command);
}

// A file that holds one command's output until the next command of a pipe reads it, as
// DOS's pipes were. It has no name: it is gone once closed.
int pipe_file() {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string{folder != nullptr && folder[0] == '/' ? folder : "/tmp"} + "/pipe-XXXXXX";
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) unlink(pattern.c_str());
  return fd;
}

}  // namespace

int run_line(std::string_view line, bool& exit_requested) {
  Line parsed;
  if (!parse_line(line, splits_name, parsed)) return complain(message::kSyntaxError);
  int status = 0;
  int carried = -1;  // what the command before wrote, for this one to read
  for (std::size_t i = 0; i < parsed.pipeline.size() && !exit_requested; ++i) {
    int written = -1;
    if (i + 1 < parsed.pipeline.size() && (written = pipe_file()) < 0) {
      complain(message::kDiskFull);
      status = 1;
      break;
    }
    {
      Redirected piped;
      if (carried >= 0) {
        lseek(carried, 0, SEEK_SET);
        piped.attach(0, carried);
      }
      if (written >= 0) piped.attach(1, written);
      status = run_simple(parsed.pipeline[i], exit_requested);
    }
    if (carried >= 0) close(carried);
    carried = written;
  }
  if (carried >= 0) close(carried);
  return status;
}

}  // namespace command
