// The command interpreter: "command.com /C LINE" carries out one command line and ends
// with its exit code; without arguments it reads command lines at the prompt "C:\PATH>"
// until EXIT or the end of its input; "command.com /?" shows how it is called.
#include <signal.h>

#include <string>
#include <string_view>

#include "platform/command/console_io.h"
#include "platform/command/devices.h"
#include "platform/command/interpreter.h"
#include "platform/command/small_commands.h"
#include "platform/cp437/cp437.h"
#include "platform/dos/path.h"
#include "platform/host/cp437_handle.h"

namespace {

bool is_run_switch(std::string_view arg) {
  return arg.size() >= 2 && arg[0] == '/' && (arg[1] == 'C' || arg[1] == 'c');
}

// The interpreter's own usage, as DOS's command interpreter answers "/?".
constexpr auto kUsage =
    "Startet den Befehlsinterpreter von verlino.\r\n"
    "\r\n"
    "COMMAND [/C Befehlszeile]\r\n"
    "\r\n"
    "  /C Befehlszeile  führt die Befehlszeile aus und endet mit ihrem Exit-Code.\r\n"
    "\r\n"
    "Ohne /C liest der Befehlsinterpreter Befehlszeilen an der Eingabeaufforderung,\r\n"
    "bis EXIT oder das Ende der Eingabe kommt. HELP zeigt die Befehle.\r\n"_cp437;

int interactive() {
  // Ctrl+C at the prompt drops the line being typed and gives a new prompt, without
  // ending the interpreter. The programs it starts get the key's default handling back.
  command::catch_interrupts();
  bool exit_requested = false;
  bool after_command = false;
  while (!exit_requested) {
    command::forget_interrupts();
    if (command::echo_is_on()) {
      if (after_command) host::write_text(command::kOutput, "\r\n");
      host::write_text(command::kOutput, dos::current_directory(dos::current_drive()) + ">");
    }
    const auto line = command::read_line();
    if (!line) {
      host::write_text(command::kOutput, "\r\n");
      break;
    }
    after_command = line->text.find_first_not_of(" \t") != std::string::npos;
    if (line->interrupted) {
      host::write_text(command::kOutput, "\r\n");  // the terminal showed ^C on the line
      continue;
    }
    command::run_line(line->text, exit_requested);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A file size limit is a full disk, as DOS knew it: the write fails and says so, rather
  // than the signal ending the interpreter half way through a copy.
  signal(SIGXFSZ, SIG_IGN);
  command::keep_console();
  if (argc == 2 && std::string_view{argv[1]} == "/?") {
    host::write_text(command::kOutput, kUsage);
    return 0;
  }
  if (argc < 2 || !is_run_switch(argv[1])) return interactive();
  // The rest of the arguments, joined by blanks, is the command line, as DOS's command
  // tail after "/C" ("/CDIR" too). The bytes are CP437, as a DOS program passes them.
  std::string line = std::string{argv[1]}.substr(2);
  for (int i = 2; i < argc; ++i) {
    if (!line.empty()) line += ' ';
    line += argv[i];
  }
  bool exit_requested = false;
  return command::run_line(line, exit_requested);
}
