#include "platform/pc/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/host/write_all.h"
#include "platform/pc/detail/terminal_io.h"
#include "platform/pc/key_decoder.h"
#include "platform/pc/screen.h"

namespace pc {
namespace {

using namespace std::chrono_literals;

// What a handed-back terminal needs whatever state the program left it in: CAN ends an
// escape sequence that a signal may have cut in two, then plain colours, a visible cursor
// in the terminal's own default shape (the shape it had before is unknown), and the
// numeric keypad sending its digits again.
constexpr char kRestore[] = "\x18\x1b[0m\x1b[?25h\x1b[0 q\x1b>";
// The keypad in application mode: its keys come as sequences of their own, so that its
// Enter is Enter also where a terminal would send a line feed for it (tmux).
constexpr char kKeypadApplication[] = "\x1b=";
constexpr char kKittyPop[] = "\x1b[<u";
// Esc as an unambiguous sequence, so that a lone Esc needs no delay.
constexpr char kKittyPush[] = "\x1b[>1u";
// For the timed wait: also modifier-only presses (8: every key as a sequence), with
// releases told apart (2), and the text a key types (16), so that a key read meanwhile
// still gives the character it stands for.
constexpr char kKittyPushKeyDown[] = "\x1b[>27u";

// Shared with the signal handlers: plain data, written before the handlers are armed.
int modes_fd = -1;  // the terminal whose modes are taken
termios found_modes{};
termios raw_modes{};
bool have_modes = false;
bool taken = false;
volatile sig_atomic_t armed = 0;        // raw mode is on: a signal must restore
volatile sig_atomic_t kitty_depth = 0;  // kitty modes pushed
volatile sig_atomic_t resized = 0;
int wake_pipe[2] = {-1, -1};
bool kitty_protocol = false;
Position start_cursor{1, 1};
io::Size window_size{kRows, kColumns};

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
struct sigaction old_fatal_actions[std::size(kFatalSignals)];
struct sigaction old_winch_action;

// Async-signal-safe. What the terminal does not take is lost: nowhere is left to say so.
void write_raw(const char* bytes, std::size_t n) {
  host::write_all(STDOUT_FILENO, {bytes, n});
}

// Async-signal-safe: write() and tcsetattr() only.
void restore_from_signal() {
  if (!armed) return;
  if (isatty(STDOUT_FILENO)) {
    write_raw(kRestore, sizeof kRestore - 1);
    for (sig_atomic_t i = 0; i < kitty_depth; ++i) write_raw(kKittyPop, sizeof kKittyPop - 1);
  }
  if (have_modes) tcsetattr(modes_fd, TCSADRAIN, &found_modes);
  armed = 0;
}

extern "C" void on_fatal_signal(int signo) {
  const int saved_errno = errno;
  restore_from_signal();
  // Ends the way the signal would have ended the program without us.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signo, &dfl, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signo);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signo);
  errno = saved_errno;
}

extern "C" void on_resize(int) {
  const int saved_errno = errno;
  resized = 1;
  if (wake_pipe[1] >= 0) {
    const char b = 1;
    [[maybe_unused]] ssize_t w = ::write(wake_pipe[1], &b, 1);
  }
  errno = saved_errno;
}

void read_size() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    window_size = {ws.ws_row, ws.ws_col};
  else
    window_size = {kRows, kColumns};
}

void install_handlers() {
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    struct sigaction sa {};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    for (int s : kFatalSignals) sigaddset(&sa.sa_mask, s);
    sigaction(kFatalSignals[i], &sa, &old_fatal_actions[i]);
  }
  if (isatty(STDOUT_FILENO)) {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    struct sigaction sa {};
    sa.sa_handler = on_resize;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, &old_winch_action);
  }
}

void remove_handlers() {
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    sigaction(kFatalSignals[i], &old_fatal_actions[i], nullptr);
  if (isatty(STDOUT_FILENO)) sigaction(SIGWINCH, &old_winch_action, nullptr);
}

void enter_raw() {
  if (!have_modes) return;
  armed = 1;
  tcsetattr(modes_fd, TCSANOW, &raw_modes);
}

void leave_raw() {
  std::string out = kRestore + 1;  // no CAN needed: nothing was cut
  for (sig_atomic_t i = 0; i < kitty_depth; ++i) out += kKittyPop;
  kitty_depth = 0;
  if (output_is_terminal()) io::write_all(out);
  if (have_modes) tcsetattr(modes_fd, TCSADRAIN, &found_modes);
  armed = 0;
}

void push_kitty(const char* push) {
  io::write_all(push);
  kitty_depth = kitty_depth + 1;
}

// The key modes of a terminal in use by the program, set again after every child.
void enter_key_modes() {
  io::write_all(kKeypadApplication);
  if (kitty_protocol) push_kitty(kKittyPush);
}

bool interactive() {
  return input_is_terminal() && output_is_terminal();
}

Position clamp_to_screen(Position p) {
  return {std::clamp(p.row, 1, kRows), std::clamp(p.column, 1, kColumns)};
}

void hand_back_at_exit() {
  hand_back();
}

}  // namespace

bool input_is_terminal() {
  static const bool yes = isatty(STDIN_FILENO);
  return yes;
}

bool output_is_terminal() {
  static const bool yes = isatty(STDOUT_FILENO);
  return yes;
}

void take() {
  if (taken || (!input_is_terminal() && !output_is_terminal())) return;
  taken = true;
  static bool at_exit_registered = false;
  if (!at_exit_registered) at_exit_registered = std::atexit(hand_back_at_exit) == 0;

  // The modes are the keyboard's: with the input redirected, the terminal keeps its own,
  // Ctrl+C included.
  modes_fd = STDIN_FILENO;
  have_modes = input_is_terminal() && tcgetattr(modes_fd, &found_modes) == 0;
  raw_modes = found_modes;
  raw_modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                              IXON | IXOFF | IXANY);
  raw_modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw_modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw_modes.c_cc[VMIN] = 1;
  raw_modes.c_cc[VTIME] = 0;
  install_handlers();
  enter_raw();
  read_size();
  io::screen_repaint_all();
  if (!interactive()) return;

  // One round: the cursor position, the kitty protocol's flags (only its terminals
  // answer), and the primary device attributes, which every terminal answers last.
  KeyDecoder& keys = io::decoder();
  const auto start = std::chrono::steady_clock::now();
  keys.expect_cursor_report(start + 1500ms);
  io::write_all("\x1b[6n\x1b[?u\x1b[c");
  std::optional<Position> found;
  bool attributes = false;
  for (;;) {
    if (!found) found = keys.take_cursor_report();
    if (keys.take_kitty_flags_reply()) kitty_protocol = true;
    if (keys.take_device_attributes_reply()) attributes = true;
    const auto waited = std::chrono::steady_clock::now() - start;
    // The replies come in the order asked: after the attributes nothing more will come.
    if (attributes || (found && (kitty_protocol || waited >= 200ms)) || waited >= 400ms) break;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>((found ? 200ms : 400ms) - waited);
    io::read_into_decoder(std::max(left, 1ms));
  }
  if (found) start_cursor = clamp_to_screen(*found);
  enter_key_modes();
}

Position cursor_at_start() {
  return start_cursor;
}

void hand_back() {
  if (!taken) return;
  flush();
  leave_raw();
  remove_handlers();
  taken = false;
}

void step_aside(Position cursor) {
  if (!taken) return;
  flush();
  if (output_is_terminal()) {
    const Position p{std::clamp(cursor.row, 1, std::min(kRows, window_size.rows)),
                     std::clamp(cursor.column, 1, std::min(kColumns, window_size.columns))};
    io::write_all("\x1b[" + std::to_string(p.row) + ';' + std::to_string(p.column) + 'H');
  }
  leave_raw();
  io::screen_repaint_all();
}

Position take_back(std::chrono::milliseconds timeout) {
  const Position before = pc::cursor();
  if (!taken) return before;
  enter_raw();
  read_size();
  io::screen_repaint_all();
  if (!interactive()) return before;
  enter_key_modes();
  if (const auto p = io::query_cursor(timeout)) return clamp_to_screen(*p);
  // No answer: the child most likely ended its output with a line end.
  return {std::min(before.row + 1, kRows), 1};
}

namespace io {

void write_all(std::string_view bytes) {
  write_raw(bytes.data(), bytes.size());
}

Size terminal_size() {
  return window_size;
}

bool take_resize() {
  if (!resized) return false;
  resized = 0;
  read_size();
  return true;
}

int wake_fd() {
  return wake_pipe[0];
}

void drain_wake_fd() {
  char buf[64];
  if (wake_pipe[0] >= 0)
    while (::read(wake_pipe[0], buf, sizeof buf) > 0) {
    }
}

std::optional<Position> query_cursor(std::chrono::milliseconds timeout) {
  KeyDecoder& keys = decoder();
  const auto start = std::chrono::steady_clock::now();
  keys.expect_cursor_report(start + timeout + 1s);
  write_all("\x1b[6n");
  for (;;) {
    if (auto p = keys.take_cursor_report()) return p;
    const auto left = timeout - std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start);
    if (left <= 0ms) return std::nullopt;
    read_into_decoder(left);
  }
}

bool kitty_supported() {
  return kitty_protocol && taken;
}

void push_kitty_key_down_mode() {
  if (kitty_supported()) push_kitty(kKittyPushKeyDown);
}

void pop_kitty_key_down_mode() {
  if (kitty_supported() && kitty_depth > 1) {
    write_all(kKittyPop);
    kitty_depth = kitty_depth - 1;
  }
}

}  // namespace io
}  // namespace pc
