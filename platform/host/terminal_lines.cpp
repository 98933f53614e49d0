#include "platform/host/terminal_lines.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "platform/host/write_all.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// The bytes of one key come within this of each other (an escape sequence arrives in
// one write from a terminal; a remote one may trickle).
constexpr int kRestOfKeyMs = 40;

// The modes to put back, for the signal handler as well.
struct termios saved_modes;
volatile sig_atomic_t raw_taken = 0;

extern "C" void restore_and_die(int signo) {
  if (raw_taken) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  signal(signo, SIG_DFL);
  raise(signo);
}

// Keys one at a time, without echo, with Ctrl+C a key like any other, while it lives.
class KeyMode {
 public:
  KeyMode() {
    if (tcgetattr(STDIN_FILENO, &saved_modes) != 0) return;
    struct sigaction action {};
    action.sa_handler = restore_and_die;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &old_[i]);
    struct termios raw = saved_modes;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW: a flush would drop a key typed while the line came up.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) raw_taken = 1;
    taken_ = true;
  }
  ~KeyMode() {
    if (!taken_) return;
    if (raw_taken) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    raw_taken = 0;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &old_[i], nullptr);
  }
  KeyMode(const KeyMode&) = delete;
  KeyMode& operator=(const KeyMode&) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction old_[std::size(kSignals)];
  bool taken_ = false;
};

// Waits up to `timeout_ms` (-1: no limit) for input; true when there is some.
bool input_within(int timeout_ms) {
  while (true) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    const int n = poll(&fd, 1, timeout_ms);
    if (n < 0 && errno == EINTR) continue;
    // A hung-up terminal ends the wait as a key would: nobody is left to press one.
    return n > 0;
  }
}

bool read_some() {
  char buffer[64];
  while (true) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

}  // namespace

bool watched_terminal() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

bool hold_until_key(std::optional<std::chrono::milliseconds> limit) {
  if (!watched_terminal()) return false;
  bool key = false;
  {
    // The keyboard's mode before the prompt: a key typed as soon as the prompt stands is
    // neither echoed nor left to the line discipline.
    KeyMode mode;
    write_all(STDOUT_FILENO, "Weiter mit beliebiger Taste");
    int wait = -1;  // no limit
    if (limit) wait = static_cast<int>(std::max<std::chrono::milliseconds::rep>(limit->count(), 0));
    key = input_within(wait) && read_some();
    // The rest of the key's bytes, so that none is left for the next reader.
    for (int i = 0; key && i < 64 && input_within(kRestOfKeyMs); ++i)
      if (!read_some()) break;
  }
  write_all(STDOUT_FILENO, "\r\x1b[K");
  return key;
}

ProgressLine::ProgressLine(std::chrono::milliseconds interval)
    : active_(watched_terminal()), interval_(interval) {}

ProgressLine::~ProgressLine() {
  clear();
}

bool ProgressLine::due() const {
  return active_ && (!shown_ || Clock::now() - last_ >= interval_);
}

void ProgressLine::show(std::string_view utf8, bool now) {
  if (!active_ || (!now && !due())) return;
  std::string line = "\r";
  line += utf8;
  line += "\x1b[K";
  write_all(STDOUT_FILENO, line);
  shown_ = true;
  last_ = Clock::now();
}

void ProgressLine::clear() {
  if (!shown_) return;
  write_all(STDOUT_FILENO, "\r\x1b[K");
  shown_ = false;
}

}  // namespace host
