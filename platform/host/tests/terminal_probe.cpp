// host_terminal_probe hold [LIMIT_MS|-] [typed-first] [kitty]: writes a line, holds it, and
// reports how the wait ended ("held=key" or "held=none"), whether the terminal's modes are as
// before, how many input bytes were left for the next reader, and how long the hold took by
// the probe's own clock ("took=MS", whole milliseconds rounded down). typed-first: holds
// only once a key waits unread; kitty: the terminal is known to speak the kitty keyboard
// protocol.
// host_terminal_probe progress: shows 1000 progress lines as fast as it can, then "Ende".
// host_terminal_probe line TEXT: leaves red text and the cursor in the middle of row 1, then
// writes TEXT as a tool's line, then "Ende".
// host_terminal_probe alarm SECONDS ARGS...: sets an alarm and becomes host_terminal_probe
// ARGS, which inherits it across exec, as a program started by one that set a timer does.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/host/terminal_answers.h"
#include "platform/host/terminal_lines.h"
#include "platform/host/write_all.h"

namespace {

void out(const std::string& s) {
  host::write_all(STDOUT_FILENO, s);
}

// The bytes waiting on standard input, read without waiting.
int bytes_left() {
  struct termios modes {};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return -1;
  struct termios now = modes;
  now.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  now.c_cc[VMIN] = 0;
  now.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &now);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let a trickling rest arrive
  int total = 0;
  char buffer[64];
  for (ssize_t n; (n = read(STDIN_FILENO, buffer, sizeof buffer)) > 0;) total += static_cast<int>(n);
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "alarm" && argc > 3) {
    alarm(static_cast<unsigned>(std::stoi(argv[2])));
    argv[2] = argv[0];
    execv(argv[0], argv + 2);
    return 3;
  }
  if (what == "hold") {
    struct termios before {
    }, after{};
    tcgetattr(STDIN_FILENO, &before);
    out("Zeile\r\n");
    std::optional<std::chrono::milliseconds> limit;
    if (argc > 2 && std::string(argv[2]) != "-") limit = std::chrono::milliseconds(std::stoi(argv[2]));
    for (int i = 3; i < argc; ++i) {
      if (std::string(argv[i]) == "kitty") host::remember_terminal_answers(host::TerminalAnswers::kitty);
      if (std::string(argv[i]) == "typed-first") {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        poll(&in, 1, -1);
      }
    }
    const auto start = std::chrono::steady_clock::now();
    const bool key = host::hold_until_key(limit);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    tcgetattr(STDIN_FILENO, &after);
    const bool same = std::memcmp(&before, &after, sizeof before) == 0;
    out(std::string("held=") + (key ? "key" : "none") + " modes=" + (same ? "same" : "changed") +
        " left=" + std::to_string(bytes_left()) + " took=" + std::to_string(took.count()) + "\r\n");
    return 0;
  }
  if (what == "progress") {
    host::ProgressLine progress;
    for (int i = 1; i <= 1000; ++i) progress.show("Seite " + std::to_string(i) + " von 1000");
    progress.clear();
    out("Ende\r\n");
    return 0;
  }
  if (what == "line" && argc == 3) {
    out("\x1b[31mabcdef");
    host::tool_line(STDOUT_FILENO, argv[2]);
    out("Ende\r\n");
    return 0;
  }
  return 2;
}
