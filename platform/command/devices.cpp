#include "platform/command/devices.h"

#include <fcntl.h>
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

void on_interrupt(int) {
  interrupted = 1;
}

// The terminal's suspend key off, and Ctrl+C turned into an end of the reading, for as
// long as the console is read; both come back as they were.
class ConsoleReading {
 public:
  explicit ConsoleReading(int fd) : fd_(fd), terminal_(tcgetattr(fd, &saved_) == 0) {
    if (terminal_) {
      struct termios reading = saved_;
      reading.c_cc[VSUSP] = _POSIX_VDISABLE;
      tcsetattr(fd_, TCSANOW, &reading);
    }
    struct sigaction interrupt = {};
    interrupt.sa_handler = on_interrupt;
    sigemptyset(&interrupt.sa_mask);
    interrupted = 0;
    sigaction(SIGINT, &interrupt, &old_interrupt_);
  }
  ~ConsoleReading() {
    if (terminal_) tcsetattr(fd_, TCSANOW, &saved_);
    sigaction(SIGINT, &old_interrupt_, nullptr);
    // Ctrl+C ends a /C run as it would have without the reading; at the prompt, whose own
    // handling only drops the line being typed, it has ended the reading and that is all.
    if (interrupted && old_interrupt_.sa_handler == SIG_DFL) raise(SIGINT);
  }
  ConsoleReading(const ConsoleReading&) = delete;
  ConsoleReading& operator=(const ConsoleReading&) = delete;

  bool terminal() const { return terminal_; }

 private:
  int fd_;
  struct termios saved_ = {};
  bool terminal_;
  struct sigaction old_interrupt_ = {};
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

dos::Error read_console(const std::function<dos::Error(std::string_view)>& take) {
  const ConsoleReading reading{console_in};
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(console_in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR && !interrupted) continue;
    if (n < 0 && !interrupted) return dos::Error::critical_read_fault;
    if (n <= 0) return dos::Error::none;
    std::string_view piece{buffer, static_cast<std::size_t>(n)};
    const auto z = piece.find(kCtrlZ);
    piece = piece.substr(0, z);
    std::string typed;
    if (reading.terminal()) {
      for (char c : cp437::from_utf8(piece, '?')) typed += c == '\n' ? std::string{"\r\n"} : std::string{c};
      piece = typed;
    }
    if (const dos::Error e = take(piece); e != dos::Error::none) return e;
    if (z != std::string_view::npos) return dos::Error::none;
  }
}

}  // namespace command
