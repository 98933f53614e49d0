#include "platform/command/devices.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/cp437/cp437.h"
#include "platform/dos/path.h"

namespace command {

namespace {

constexpr char kCtrlZ = 0x1A;

int console_in = 0;
int console_out = 1;

volatile sig_atomic_t interrupted = 0;
bool end_by_interrupt = false;  // a /C run's reading was broken off by Ctrl+C

void on_interrupt(int) {
  interrupted = 1;
}

// The terminal's suspend key off, and Ctrl+C turned into an end of the reading, for as
// long as the console is read; both come back as they were.
class ConsoleReading {
 public:
  explicit ConsoleReading(int fd) : fd_(fd), terminal_(tcgetattr(fd, &saved_) == 0) {
    // Ctrl+C is taken over first: once the suspend key is off, the user may type it.
    struct sigaction interrupt = {};
    interrupt.sa_handler = on_interrupt;
    sigemptyset(&interrupt.sa_mask);
    interrupted = 0;
    sigaction(SIGINT, &interrupt, &old_interrupt_);
    // Ctrl+C is held back but while the reading waits, so that it cannot come between a
    // look at the flag and the wait and be missed.
    sigset_t hold;
    sigemptyset(&hold);
    sigaddset(&hold, SIGINT);
    sigprocmask(SIG_BLOCK, &hold, &old_mask_);
    waiting_mask_ = old_mask_;
    sigdelset(&waiting_mask_, SIGINT);
    if (terminal_) {
      struct termios reading = saved_;
      reading.c_cc[VSUSP] = _POSIX_VDISABLE;
      tcsetattr(fd_, TCSANOW, &reading);
      // Ctrl+C throws away the line typed so far: a read after the wait would then wait
      // with Ctrl+C held back. Reads that do not wait go back to the wait instead.
      flags_ = fcntl(fd_, F_GETFL);
      if (flags_ >= 0) fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
    }
  }
  ~ConsoleReading() {
    if (terminal_ && flags_ >= 0) fcntl(fd_, F_SETFL, flags_);
    if (terminal_) tcsetattr(fd_, TCSANOW, &saved_);
    sigaction(SIGINT, &old_interrupt_, nullptr);
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    // Ctrl+C ends a /C run as it would have without the reading, once the command has
    // dropped what it began (end_if_broken_off); at the prompt, whose own handling only
    // drops the line being typed, it has ended the reading and that is all.
    if (interrupted && old_interrupt_.sa_handler == SIG_DFL) end_by_interrupt = true;
  }
  ConsoleReading(const ConsoleReading&) = delete;
  ConsoleReading& operator=(const ConsoleReading&) = delete;

  bool terminal() const { return terminal_; }

  // Waits until the console has something to read; false when Ctrl+C came first.
  bool wait() const {
    struct pollfd ready = {fd_, POLLIN, 0};
    while (!interrupted) {
      if (ppoll(&ready, 1, nullptr, &waiting_mask_) > 0 || (errno != EINTR && errno != EAGAIN)) return true;
    }
    return false;
  }

 private:
  int fd_;
  struct termios saved_ = {};
  bool terminal_;
  struct sigaction old_interrupt_ = {};
  sigset_t old_mask_ = {};
  sigset_t waiting_mask_ = {};
  int flags_ = -1;
};

}  // namespace

Device device_named(std::string_view name) {
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  const std::string upper = dos::upper_case(name);
  if (upper == "NUL") return Device::nul;
  if (upper == "CON") return Device::con;
  return Device::none;
}

void keep_console() {
  // Kept above the handles a command may name, and not passed on to children.
  const int in = fcntl(0, F_DUPFD_CLOEXEC, 10);
  const int out = fcntl(1, F_DUPFD_CLOEXEC, 10);
  if (in >= 0) console_in = in;
  if (out >= 0) console_out = out;
}

int console_input() {
  return console_in;
}

int console_output() {
  return console_out;
}

bool console_interrupted() {
  return interrupted != 0;
}

void end_if_broken_off() {
  if (!end_by_interrupt) return;
  end_by_interrupt = false;
  signal(SIGINT, SIG_DFL);
  raise(SIGINT);
}

dos::Result<> read_console(const std::function<dos::Result<>(std::string_view)>& take) {
  const ConsoleReading reading{console_in};
  char buffer[65536];
  for (;;) {
    if (!reading.wait()) return {};
    const ssize_t n = ::read(console_in, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return host::fail(dos::Error::critical_read_fault);
    if (n == 0) return {};
    std::string_view piece{buffer, static_cast<std::size_t>(n)};
    const auto z = piece.find(kCtrlZ);
    piece = piece.substr(0, z);
    std::string typed;
    if (reading.terminal()) {
      for (char c : cp437::from_utf8(piece, '?')) typed += c == '\n' ? std::string{"\r\n"} : std::string{c};
      piece = typed;
    }
    if (const dos::Result<> taken = take(piece); !taken) return taken;
    if (z != std::string_view::npos) return {};
  }
}

}  // namespace command
