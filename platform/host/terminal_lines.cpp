#include "platform/host/terminal_lines.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

#include "platform/cp437/cp437.h"
#include "platform/host/cp437_handle.h"
#include "platform/host/ending_signals.h"
#include "platform/host/terminal_answers.h"
#include "platform/host/terminal_charset.h"
#include "platform/host/write_all.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// A key held down repeats 25 to 40 times a second: once no key has come for this long, the
// key that ended the wait has been let go, and all its bytes and repeats are read.
constexpr int kRepeatsOverMs = 150;
// With the kitty keyboard protocol its release is waited for instead; this long without
// any event it counts as let go (a release that a change of focus swallowed).
constexpr int kReleaseLostMs = 1000;

// The kitty keyboard protocol's mode for the held line: every key as a sequence (8) that
// tells a press from a repeat and a release (2), so that only a fresh press ends the wait.
constexpr char kKittyEvents[] = "\x1b[>11u";
constexpr char kKittyPop[] = "\x1b[<u";
// A tool's line starts at column 1 of the cursor's row in its own colours (bright white on
// blue: apart from the grey of verlino's menu, and from a terminal's dark or light default),
// which erasing the row first spreads over the whole row; the terminal's own colours come
// back behind it. Erasing before the text also keeps a row that fills the width whole:
// erasing at the last column would take its last character.
constexpr std::string_view kLineStart = "\r\x1b[0;97;44m\x1b[K";
constexpr std::string_view kLineEnd = "\x1b[0m";
// An own line taken away again, in the terminal's colours.
constexpr std::string_view kLineGone = "\r\x1b[0m\x1b[K";

int terminal_width(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

// `text` (as the terminal takes it) as an own line, without a line end.
std::string own_line(std::string_view text) {
  std::string line{kLineStart};
  line += text;
  line += kLineEnd;
  return line;
}

// The bytes of one key come within this of each other (an escape sequence arrives in
// one write from a terminal; a remote one may trickle).
constexpr int kRestOfKeyMs = 40;

// The modes to put back, for the signal handler as well.
struct termios saved_modes;
volatile sig_atomic_t raw_taken = 0;
volatile sig_atomic_t kitty_pushed = 0;

EndingSignalHandlers hold_handlers;
std::atomic<bool> signals_taken{false};

// Whoever sent the signal (a user, the kernel's timer or CPU limit), the terminal gets its
// modes back first; then the signal does what it did before the line was held.
extern "C" void restore_and_end(int signo, siginfo_t* info, void*) {
  const int saved_errno = errno;
  if (kitty_pushed) write_all(STDOUT_FILENO, kKittyPop);
  if (raw_taken) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  end_as_before(signo, info, hold_handlers.before[signo]);
  errno = saved_errno;
}

// Keys one at a time, without echo, while it lives; Ctrl+C a key like any other, or, with
// `keep_signals`, the break it always is.
class KeyMode {
 public:
  explicit KeyMode(bool keep_signals = false) {
    if (tcgetattr(STDIN_FILENO, &saved_modes) != 0) return;
    // Taken once: a second mode inside the first would keep the first's handler as the one
    // to go back to, and its signal would come back to it without end.
    if (!signals_taken) {
      hold_handlers.take(restore_and_end);
      signals_taken = took_signals_ = true;
    }
    struct termios raw = saved_modes;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN | (keep_signals ? 0 : ISIG));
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
    if (!took_signals_) return;
    hold_handlers.give_back();
    signals_taken = false;
  }
  KeyMode(const KeyMode&) = delete;
  KeyMode& operator=(const KeyMode&) = delete;

 private:
  bool taken_ = false;
  bool took_signals_ = false;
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

bool read_some(std::string* into = nullptr) {
  char buffer[64];
  while (true) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0 && into) into->append(buffer, static_cast<std::size_t>(n));
    return n > 0;
  }
}

// The milliseconds left until `deadline`, for input_within(); -1 without one.
int left_until(std::optional<Clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// A key, and after it whatever comes until no key has come for kRepeatsOverMs: the key's
// own repeats, so that none of them reaches the next reader.
bool wait_plain(std::optional<Clock::time_point> deadline) {
  if (!input_within(left_until(deadline)) || !read_some()) return false;
  while (input_within(kRepeatsOverMs) && read_some()) {
  }
  return true;
}

// The events of kitty key sequences (ESC [ ... ; modifiers:event final), with their event
// types: 1 or none a press, 2 a repeat, 3 a release. A byte outside a sequence is a key of
// a terminal that did not take the mode, and counts as a press.
struct KeyEvents {
  bool press = false;
  bool release = false;
};

KeyEvents take_events(std::string& pending) {
  KeyEvents events;
  std::size_t i = 0;
  while (i < pending.size()) {
    if (pending[i] != '\x1b') {
      events.press = true, ++i;
      continue;
    }
    if (i + 1 >= pending.size()) break;  // the rest of the sequence is still to come
    if (pending[i + 1] != '[') {
      events.press = true, i += 2;
      continue;
    }
    std::size_t end = i + 2;
    while (end < pending.size() && static_cast<unsigned char>(pending[end]) >= 0x30 &&
           static_cast<unsigned char>(pending[end]) <= 0x3F)
      ++end;
    if (end >= pending.size()) break;
    const std::string_view parameters(pending.data() + i + 2, end - i - 2);
    // The event type follows the modifiers, in the second field: ";5:3".
    char event = '1';
    if (const auto field = parameters.find(';'); field != std::string_view::npos) {
      const std::string_view modifiers =
          parameters.substr(field + 1, parameters.find(';', field + 1) - field - 1);
      if (const auto colon = modifiers.find(':');
          colon != std::string_view::npos && colon + 1 < modifiers.size())
        event = modifiers[colon + 1];
    }
    if (event == '1') events.press = true;
    if (event == '3') events.release = true;
    i = end + 1;
  }
  pending.erase(0, i);
  return events;
}

// A fresh press (a repeat of a key held from before does not count), and after it
// everything until that key is let go.
bool wait_kitty(std::optional<Clock::time_point> deadline) {
  std::string pending;
  bool pressed = false;
  while (!pressed) {
    if (!input_within(left_until(deadline)) || !read_some(&pending)) return false;
    pressed = take_events(pending).press;
  }
  // Let go, or the events stopped coming.
  while (input_within(kReleaseLostMs) && read_some(&pending))
    if (take_events(pending).release) break;
  return true;
}

}  // namespace

// The keys read on a thread of its own, so that the wait itself goes on undisturbed.
struct EscBreaksWait::Watch {
  KeyMode mode{/*keep_signals=*/true};
  int stop[2] = {-1, -1};
  std::thread thread;

  Watch() {
    if (pipe2(stop, O_CLOEXEC) != 0) return;
    thread = std::thread([this] { run(); });
  }
  ~Watch() {
    if (thread.joinable()) {
      const char b = 0;
      [[maybe_unused]] const ssize_t w = write(stop[1], &b, 1);
      thread.join();
    }
    for (const int fd : stop)
      if (fd >= 0) close(fd);
  }

  // Waits up to `timeout_ms` (-1: no limit) for input; false also when the wait is over.
  bool input(int timeout_ms) const {
    while (true) {
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stop[0], POLLIN, 0}};
      const int n = poll(fds, 2, timeout_ms);
      if (n < 0 && errno == EINTR) continue;
      return n > 0 && fds[1].revents == 0 && (fds[0].revents & POLLIN);
    }
  }

  void run() const {
    char buffer[64];
    while (input(-1)) {
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      // An Esc that nothing follows is the key, not the start of another key's sequence.
      if (buffer[n - 1] == '\x1b' && !input(kRestOfKeyMs)) {
        if (!stopping()) kill(getpid(), SIGINT);
        return;
      }
    }
  }

  // Whether the wait has been called off meanwhile.
  bool stopping() const {
    pollfd fd{stop[0], POLLIN, 0};
    return poll(&fd, 1, 0) > 0;
  }
};

EscBreaksWait::EscBreaksWait() {
  if (watched_terminal()) watch_ = std::make_unique<Watch>();
}

EscBreaksWait::~EscBreaksWait() = default;

bool watched_terminal() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

std::vector<std::string_view> message_rows(std::string_view line, int width) {
  const std::size_t room = static_cast<std::size_t>(std::max(width, 1));
  std::vector<std::string_view> rows;
  while (true) {
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    if (line.size() <= room) break;
    // The last blank within the row, or the one just behind it: the word before it fits.
    std::size_t cut = line.rfind(' ', room);
    if (cut == std::string_view::npos || cut == 0) cut = room;
    const std::string_view row = line.substr(0, cut);
    rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    line.remove_prefix(cut);
  }
  if (!line.empty() || rows.empty()) rows.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  return rows;
}

bool tool_line(int fd, std::string_view cp437_line) {
  if (!is_terminal(fd)) return write_line(fd, cp437_line);
  std::string out;
  for (const std::string_view row : message_rows(cp437_line, terminal_width(fd)))
    out += own_line(terminal_charset().text(cp437::to_terminal_text(row))) + "\r\n";
  return write_all(fd, out) == 0;
}

bool tool_line_utf8(int fd, std::string_view utf8_line) {
  if (is_terminal(fd)) return tool_line(fd, cp437::from_utf8(utf8_line));
  std::string line{utf8_line};
  line += '\n';
  return write_all(fd, line) == 0;
}

bool hold_until_key(std::optional<std::chrono::milliseconds> limit) {
  if (!watched_terminal()) return false;
  bool key = false;
  {
    // The keyboard's mode before the prompt: a key typed as soon as the prompt stands is
    // neither echoed nor left to the line discipline.
    KeyMode mode;
    std::optional<Clock::time_point> deadline;
    if (limit) deadline = Clock::now() + *limit;
    const bool kitty = known_terminal_answers() == TerminalAnswers::kitty;
    if (kitty) {
      write_all(STDOUT_FILENO, kKittyEvents);
      kitty_pushed = 1;
    }
    // Only a key pressed once the prompt stands answers it: what came before (keys typed
    // while the tool worked, the repeats of the key that started it) is dropped, and
    // reaches no one.
    tcflush(STDIN_FILENO, TCIFLUSH);
    write_all(STDOUT_FILENO, own_line("Weiter mit beliebiger Taste"));
    key = kitty ? wait_kitty(deadline) : wait_plain(deadline);
    if (kitty) {
      write_all(STDOUT_FILENO, kKittyPop);
      kitty_pushed = 0;
    }
  }
  write_all(STDOUT_FILENO, kLineGone);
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
  write_all(STDOUT_FILENO, own_line(terminal_charset().text(utf8)));
  shown_ = true;
  last_ = Clock::now();
}

void ProgressLine::clear() {
  if (!shown_) return;
  write_all(STDOUT_FILENO, kLineGone);
  shown_ = false;
}

}  // namespace host
