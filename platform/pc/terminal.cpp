#include "platform/pc/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/host/ending_signals.h"
#include "platform/host/terminal_answers.h"
#include "platform/host/terminal_charset.h"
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
volatile sig_atomic_t armed = 0;        // the terminal is taken: a signal that ends the program restores it
volatile sig_atomic_t raw_on = 0;       // the program uses it in raw mode (not stepped aside)
volatile sig_atomic_t kitty_depth = 0;  // kitty modes pushed
volatile sig_atomic_t stopping = 0;     // a stop signal is being taken
volatile sig_atomic_t resized = 0;
std::atomic<void (*)()> ending_cleanup{nullptr};
int wake_pipe[2] = {-1, -1};
bool kitty_protocol = false;
// The terminal's character set is not UTF-8: a frame cut short may leave its line-drawing set in.
bool line_drawing_possible = false;
Position start_cursor{1, 1};
io::Size window_size{kRows, kColumns};

using host::kEndingSignals;
constexpr int kMostSignals = host::kSignalLimit;
struct sigaction old_actions[kMostSignals];  // by signal number, while the handlers are installed
bool handled[kMostSignals] = {};

// Async-signal-safe. What the terminal does not take is lost: nowhere is left to say so.
void write_raw(const char* bytes, std::size_t n) {
  host::write_all(STDOUT_FILENO, {bytes, n});
}

// Async-signal-safe: write() and tcsetattr() only. The modes as found, the key modes
// popped, and what any screen state needs (kRestore).
void restore_modes() {
  if (isatty(STDOUT_FILENO)) {
    write_raw(kRestore, sizeof kRestore - 1);
    if (line_drawing_possible) write_raw(host::kNormalSet, sizeof host::kNormalSet - 1);
    for (sig_atomic_t i = 0; i < kitty_depth; ++i) write_raw(kKittyPop, sizeof kKittyPop - 1);
  }
  if (have_modes) tcsetattr(modes_fd, TCSADRAIN, &found_modes);
}

// Async-signal-safe: the next flush reads the size again and repaints every cell, and a
// program that waits for input wakes up for it.
void request_repaint() {
  resized = 1;
  if (wake_pipe[1] >= 0) {
    const char b = 1;
    [[maybe_unused]] ssize_t w = ::write(wake_pipe[1], &b, 1);
  }
}

// Async-signal-safe: raw mode and the key modes again after a stop, and a repaint of every
// cell.
void resume_modes(bool key_modes) {
  if (have_modes) tcsetattr(modes_fd, TCSANOW, &raw_modes);
  if (isatty(STDOUT_FILENO)) {
    write_raw(kKeypadApplication, sizeof kKeypadApplication - 1);
    if (key_modes && kitty_depth >= 1) write_raw(kKittyPush, sizeof kKittyPush - 1);
    if (key_modes && kitty_depth >= 2) write_raw(kKittyPushKeyDown, sizeof kKittyPushKeyDown - 1);
  }
  request_repaint();
}

void unblock(int signo) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signo);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

extern "C" void on_ending_signal(int signo, siginfo_t* info, void*) {
  const int saved_errno = errno;
  if (armed) restore_modes();
  armed = 0;
  if (const auto cleanup = ending_cleanup.load()) cleanup();
  host::end_as_before(signo, info, old_actions[signo]);
  errno = saved_errno;
}

// SIGTSTP from outside (raw mode takes Ctrl+Z as a key): the terminal as found, the stop,
// and on SIGCONT raw mode again and the whole screen repainted.
extern "C" void on_stop(int) {
  const int saved_errno = errno;
  const bool was_raw = raw_on;
  stopping = 1;
  if (was_raw) restore_modes();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  unblock(SIGTSTP);
  raise(SIGTSTP);
  // Continued.
  sigaction(SIGTSTP, &ours, nullptr);
  if (was_raw) resume_modes(true);
  stopping = 0;
  errno = saved_errno;
}

// A stop that could not be caught (SIGSTOP) may have left the terminal to a shell that set
// its own modes: raw mode again, and a repaint.
extern "C" void on_continue(int) {
  const int saved_errno = errno;
  if (raw_on && !stopping) resume_modes(false);
  errno = saved_errno;
}

extern "C" void on_resize(int) {
  const int saved_errno = errno;
  request_repaint();
  errno = saved_errno;
}

void read_size() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    window_size = {ws.ws_row, ws.ws_col};
  else
    window_size = {kRows, kColumns};
}

// Installs `handler` for `signo` and keeps what was there; a signal that the program was
// started ignoring (nohup) stays ignored.
void install(int signo, void (*handler)(int, siginfo_t*, void*), void (*plain)(int), int flags) {
  if (signo <= 0 || signo >= kMostSignals) return;
  struct sigaction old {};
  if (sigaction(signo, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  if (handler) {
    sa.sa_sigaction = handler;
    sa.sa_flags = SA_SIGINFO | flags;
  } else {
    sa.sa_handler = plain;
    sa.sa_flags = flags;
  }
  sigemptyset(&sa.sa_mask);
  for (int s : kEndingSignals) sigaddset(&sa.sa_mask, s);
  sigaddset(&sa.sa_mask, SIGTSTP);
  sigaction(signo, &sa, &old_actions[signo]);
  handled[signo] = true;
}

void install_handlers() {
  for (int signo : kEndingSignals) install(signo, on_ending_signal, nullptr, 0);
  for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) install(signo, on_ending_signal, nullptr, 0);
  install(SIGXFSZ, nullptr, SIG_IGN, 0);
  install(SIGTSTP, nullptr, on_stop, SA_RESTART);
  install(SIGCONT, nullptr, on_continue, SA_RESTART);
  if (isatty(STDOUT_FILENO)) {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    install(SIGWINCH, nullptr, on_resize, SA_RESTART);
  }
}

void remove_handlers() {
  for (int signo = 1; signo < kMostSignals; ++signo) {
    if (handled[signo]) sigaction(signo, &old_actions[signo], nullptr);
    handled[signo] = false;
  }
}

void enter_raw() {
  if (!have_modes) return;
  armed = 1;
  tcsetattr(modes_fd, TCSANOW, &raw_modes);
  raw_on = 1;
}

void leave_raw() {
  raw_on = 0;
  std::string out = kRestore + 1;  // no CAN needed: nothing was cut
  for (sig_atomic_t i = 0; i < kitty_depth; ++i) out += kKittyPop;
  kitty_depth = 0;
  if (output_is_terminal()) io::write_all(out);
  if (have_modes) tcsetattr(modes_fd, TCSADRAIN, &found_modes);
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
  line_drawing_possible = !host::terminal_charset().utf8();
  install_handlers();
  enter_raw();
  read_size();
  io::screen_repaint_all();
  if (!interactive()) return;

  // A terminal that left a query unanswered before, in this program or the one that
  // started it, is not asked again: each unanswered query costs its whole timeout.
  const host::TerminalAnswers known = host::known_terminal_answers();
  if (known == host::TerminalAnswers::none) {
    enter_key_modes();
    return;
  }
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
  // Without an answer to the cursor query, the rest of the run does without one.
  host::remember_terminal_answers(!found           ? host::TerminalAnswers::none
                                  : kitty_protocol ? host::TerminalAnswers::kitty
                                                   : host::TerminalAnswers::cursor);
  enter_key_modes();
}

void at_ending_signal(void (*cleanup)()) {
  ending_cleanup = cleanup;
}

Position cursor_at_start() {
  return start_cursor;
}

void hand_back() {
  if (!taken) return;
  flush();
  leave_raw();
  armed = 0;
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
  // Keys that came in one read with the one that starts the child are its repeats.
  io::decoder().drop_repeats();
  leave_raw();
  io::screen_repaint_all();
}

Position take_back(std::chrono::milliseconds timeout) {
  const Position before = pc::cursor();
  if (!taken) return before;
  enter_raw();
  // Type-ahead from while the child ran, before anything typed from now on, which raw
  // mode leaves as it is.
  if (have_modes)
    io::read_typed_meanwhile((found_modes.c_iflag & ICRNL) != 0 &&
                             (found_modes.c_iflag & (INLCR | IGNCR)) == 0);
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
  if (host::known_terminal_answers() == host::TerminalAnswers::none) return std::nullopt;
  KeyDecoder& keys = decoder();
  const auto start = std::chrono::steady_clock::now();
  keys.expect_cursor_report(start + timeout + 1s);
  write_all("\x1b[6n");
  for (;;) {
    if (auto p = keys.take_cursor_report()) return p;
    const auto left = timeout - std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start);
    if (left <= 0ms) {
      host::remember_terminal_answers(host::TerminalAnswers::none);
      return std::nullopt;
    }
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
