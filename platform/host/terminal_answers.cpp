#include "platform/host/terminal_answers.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace host {
namespace {

constexpr char kVariable[] = "VERLINO_TERMINAL";

constexpr std::pair<TerminalAnswers, std::string_view> kWords[] = {
    {TerminalAnswers::none, "none"},
    {TerminalAnswers::cursor, "cursor"},
    {TerminalAnswers::kitty, "kitty"},
};

// The device of the terminal on standard output; empty when it is none.
std::string terminal_device() {
  const char* name = ttyname(STDOUT_FILENO);
  return name ? name : "";
}

}  // namespace

TerminalAnswers known_terminal_answers() {
  const char* value = std::getenv(kVariable);
  if (value == nullptr) return TerminalAnswers::unknown;
  const std::string device = terminal_device();
  const std::string_view v = value;
  if (device.empty() || !v.starts_with(device) || v.size() <= device.size() || v[device.size()] != ' ')
    return TerminalAnswers::unknown;
  const std::string_view word = v.substr(device.size() + 1);
  for (const auto& [answers, name] : kWords)
    if (word == name) return answers;
  return TerminalAnswers::unknown;
}

void remember_terminal_answers(TerminalAnswers answers) {
  const std::string device = terminal_device();
  if (device.empty()) return;
  for (const auto& [known, name] : kWords)
    if (known == answers) {
      setenv(kVariable, (device + ' ' + std::string(name)).c_str(), 1);
      return;
    }
  unsetenv(kVariable);
}

}  // namespace host
