#include "platform/command/console_io.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp437/cp437.h"
#include "platform/host/cp437_handle.h"

namespace command {

namespace {

// The handler leaves a byte in this pipe, which the reading waits on beside standard
// input: a Ctrl+C that comes after the prompt but before the reading has begun still
// ends the reading, where a flag checked before a blocking read would wait for the next
// line. Both ends are closed on exec, so no program the interpreter starts holds them.
int interrupts[2] = {-1, -1};

void on_interrupt(int) {
  const int saved = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = ::write(interrupts[1], &byte, 1);  // a full pipe is one already
  errno = saved;
}

// Empties the pipe; true when a Ctrl+C was in it.
bool take_interrupts() {
  bool any = false;
  char bytes[64];
  while (interrupts[0] >= 0 && ::read(interrupts[0], bytes, sizeof bytes) > 0) any = true;
  return any;
}

}  // namespace

void say(std::string_view cp437_line) {
  host::write_line(kOutput, cp437_line);
}

int complain(std::string_view cp437_line) {
  host::write_line(kErrors, cp437_line);
  return 1;
}

void catch_interrupts() {
  if (interrupts[0] < 0 && ::pipe2(interrupts, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction interrupt = {};
  interrupt.sa_handler = on_interrupt;
  sigemptyset(&interrupt.sa_mask);
  interrupt.sa_flags = 0;  // no restart: a blocked read or poll returns
  sigaction(SIGINT, &interrupt, nullptr);
}

void forget_interrupts() {
  take_interrupts();
}

std::optional<TypedLine> read_line() {
  TypedLine line;
  bool any = false;
  for (;;) {
    // A negative descriptor is skipped by poll: without catch_interrupts only the input counts.
    pollfd waits[] = {{interrupts[0], POLLIN, 0}, {0, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0 && errno != EINTR) break;
    if (take_interrupts()) return TypedLine{.text = {}, .interrupted = true};  // the line is dropped
    if (waits[1].revents == 0) continue;
    char c;
    const ssize_t n = ::read(0, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    any = true;
    if (c == '\n') break;
    if (c != '\r') line.text += c;
  }
  if (!any) return std::nullopt;
  if (host::is_terminal(0)) line.text = cp437::from_utf8(line.text, '?');
  return line;
}

}  // namespace command
