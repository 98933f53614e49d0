// ECHO, CLS, VER and SET.
#include "platform/command/small_commands.h"

#include <cstdlib>
#include <string>

#include "platform/command/console_io.h"
#include "platform/command/messages.h"
#include "platform/cp437/cp437.h"
#include "platform/dos/path.h"
#include "platform/host/cp437_handle.h"
#include "platform/host/write_all.h"

extern char** environ;

namespace command {

namespace {

bool echo_on = true;

}  // namespace

bool echo_is_on() {
  return echo_on;
}

int echo_command(const Simple& command) {
  std::string text = command.tail;
  // "ECHO." is an empty line; the dot that touches the name is not echoed.
  if (command.name_touched && !text.empty() && text.front() == '.') {
    text.erase(0, 1);
    say(text);
    return 0;
  }
  std::string word = dos::upper_case(text);
  word.erase(word.find_last_not_of(" \t") + 1);  // "echo off > x"
  if (word == "ON" || word == "OFF") {
    echo_on = word == "ON";
    return 0;
  }
  if (text.empty()) {
    say(echo_on ? message::kEchoOn : message::kEchoOff);
    return 0;
  }
  say(text);
  return 0;
}

int cls_command(const Simple&) {
  // The terminal's own control sequence, not CP437 text: it goes out as it is.
  if (host::is_terminal(kOutput)) host::write_all(kOutput, "\x1b[H\x1b[2J");
  return 0;
}

int ver_command(const Simple&) {
  say("");
  say(message::kVersion);
  say("");
  return 0;
}

int set_command(const Simple& command) {
  const std::string& text = command.tail;
  if (text.empty()) {
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
      say(cp437::from_utf8(*entry, '?'));
    return 0;
  }
  const auto equals = text.find('=');
  if (equals == std::string::npos || equals == 0) return complain(message::kSyntaxError);
  // DOS keeps variable names in upper case; the value stays as typed.
  const std::string name = cp437::to_utf8_text(dos::upper_case(text.substr(0, equals)));
  const std::string value = cp437::to_utf8_text(text.substr(equals + 1));
  const int result = value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
  if (result != 0) return complain(message::kSyntaxError);
  return 0;
}

}  // namespace command
