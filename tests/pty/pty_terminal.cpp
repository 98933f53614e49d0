#include "tests/pty/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/cp437/cp437.h"
#include "tests/support/child_environment.h"
#include "tests/support/cp437_chart.h"

extern char** environ;

namespace pty_test {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// libvterm numbers colours the ANSI way (red is bit 0); CGA puts blue in bit 0. Swapping the
// red and blue bits converts either way.
int swap_red_blue(int c) {
  return (c & 8) | (c & 1) << 2 | (c & 2) | (c & 4) >> 2;
}

int cga_colour(const VTermColor& c, bool is_default) {
  if (is_default) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx < 16 ? swap_red_blue(c.indexed.idx) : kNotCga;
  const std::uint32_t rgb = std::uint32_t{c.rgb.red} << 16 | std::uint32_t{c.rgb.green} << 8 | c.rgb.blue;
  for (int i = 0; i < 16; ++i)
    if (kCgaRgb[static_cast<std::size_t>(i)] == rgb) return i;
  return kNotCga;
}

// The CP437 byte whose glyph a cell shows, through the test's own chart of the PC's
// characters (never the system's table, which the tests check); '?' for any other glyph.
// A blank is 0x20, not byte 0 that shows as one too.
std::uint8_t byte_of_glyph(char32_t glyph) {
  static const std::map<char32_t, std::uint8_t> bytes = [] {
    std::map<char32_t, std::uint8_t> by_glyph;
    const auto code_points = test_support::cp437_code_points();
    for (int b = 255; b >= 0; --b)
      by_glyph[code_points[static_cast<std::size_t>(b)]] = static_cast<std::uint8_t>(b);
    by_glyph[U' '] = 0x20;
    return by_glyph;
  }();
  const auto found = bytes.find(glyph);
  return found == bytes.end() ? std::uint8_t{'?'} : found->second;
}

// ESC [ row ; column R (or the DEC form with '?'): the reply to CSI 6n. libvterm hands each
// reply to the output callback in one piece.
bool is_cursor_report(std::string_view s) {
  if (s.size() < 4 || s.substr(0, 2) != "\x1b[" || s.back() != 'R') return false;
  for (char c : s.substr(2, s.size() - 3))
    if (!(c == ';' || c == '?' || (c >= '0' && c <= '9'))) return false;
  return true;
}

// How many bytes at the end of `bytes` begin a UTF-8 sequence that the rest of it does not
// complete yet.
std::size_t incomplete_utf8_tail(std::string_view bytes) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: its lead comes before
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// The child's environment: the test's own, made to look like a UTF-8 xterm of the given size.
std::vector<std::string> child_environment(const Options& o) {
  test_support::ChildEnvironment env;
  // LINES and COLUMNS would override the pty's size; LC_ALL and LC_CTYPE would override LANG;
  // VERLINO_TERMINAL tells what another terminal answered.
  for (auto name : {"LINES", "COLUMNS", "LC_ALL", "LC_CTYPE", "VERLINO_TERMINAL"}) env.remove(name);
  env.put("TERM=xterm-256color").put("LANG=C.UTF-8");
  for (const auto& entry : o.env) env.put(entry);
  for (const auto& name : o.unset_env) env.remove(name);
  return std::move(env.entries());
}

}  // namespace

struct Terminal::Impl {
  Options options;
  pid_t pid = -1;
  int master = -1;
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermState* state = nullptr;
  std::string output;
  std::string held;  // the start of a UTF-8 sequence whose rest has not been read yet
  bool cursor_visible = true;
  bool altscreen = false;
  bool altscreen_used = false;
  bool eof = false;  // the slave side is closed everywhere: no more output can come
  int status = -1;   // the exit code once reaped
  bool reaped = false;

  struct Reply {
    Clock::time_point due;
    std::string bytes;
  };
  std::deque<Reply> replies;

  static void on_output(const char* s, std::size_t len, void* user) {
    auto* self = static_cast<Impl*>(user);
    const std::string_view reply(s, len);
    if (!self->options.answer_queries) return;
    if (!self->options.answer_cursor_queries && is_cursor_report(reply)) return;
    // Queued, never written here: libvterm is inside vterm_input_write, and a delayed reply
    // must leave the reading loop running.
    self->replies.push_back({Clock::now() + self->options.reply_delay, std::string(reply)});
  }

  static int on_termprop(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<Impl*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = val->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) {
      self->altscreen = val->boolean;
      self->altscreen_used |= self->altscreen;
    }
    return 1;
  }

  void start_vterm() {
    vt = vterm_new(options.rows, options.columns);
    if (!vt) throw std::runtime_error("vterm_new failed");
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, &Impl::on_output, this);
    screen = vterm_obtain_screen(vt);
    static const VTermScreenCallbacks callbacks = {
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop = &Impl::on_termprop,
        .bell = nullptr,
        .resize = nullptr,
        .sb_pushline = nullptr,
        .sb_popline = nullptr,
    };
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
    state = vterm_obtain_state(vt);
  }

  // libvterm garbles a UTF-8 sequence that comes in two writes to it, and a read can end
  // inside one (the terminal echoes typed keys a byte at a time): the start of one waits
  // for its rest.
  void feed(const char* bytes, std::size_t n) {
    output.append(bytes, n);
    held.append(bytes, n);
    const std::size_t whole = held.size() - incomplete_utf8_tail(held);
    vterm_input_write(vt, held.data(), whole);
    held.erase(0, whole);
  }

  // Writes all of `bytes` to the program, reading its output meanwhile so that a program
  // that writes before it reads cannot deadlock us. Once the terminal is closed on the
  // program's side, nobody is left to read them: they are dropped, as a terminal would.
  void write_all(std::string_view bytes) {
    const auto deadline = Clock::now() + 5s;
    while (!bytes.empty() && !eof) {
      const ssize_t n = ::write(master, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EIO) {
        read_available();  // collects the last output and notes the end
        return;
      }
      if (n < 0 && errno != EAGAIN) fail("writing to the pseudo-terminal");
      if (Clock::now() >= deadline) throw std::runtime_error("the program does not read its input");
      pollfd p{master, POLLIN | POLLOUT, 0};
      if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) read_available();
    }
  }

  void send_due_replies() {
    while (!replies.empty() && replies.front().due <= Clock::now()) {
      const std::string bytes = std::move(replies.front().bytes);
      replies.pop_front();
      write_all(bytes);
    }
  }

  // Reads what is there without waiting. Returns whether anything came.
  bool read_available() {
    bool any = false;
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) {
        feed(buffer, static_cast<std::size_t>(n));
        any = true;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // EIO: every slave descriptor is closed. (A read of 0 does not happen on a pty master.)
      if (n == 0 || errno == EIO) {
        eof = true;
        vterm_input_write(vt, held.data(), held.size());  // no rest can come
        held.clear();
        replies.clear();  // nobody is left to read them
      }
      return any;
    }
  }

  // Waits up to `wait` for output (less when a held reply falls due first), reads it and
  // sends the replies that are due. Returns whether output came.
  bool read_once(std::chrono::milliseconds wait) {
    send_due_replies();
    if (eof) return false;
    auto until = Clock::now() + wait;
    if (!replies.empty() && replies.front().due < until) until = replies.front().due;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    pollfd p{master, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    if (r < 0 && errno != EINTR) fail("poll");
    const bool any = r > 0 && read_available();
    send_due_replies();
    return any;
  }

  // Waits for a state of the program that its output does not show: asked again every
  // millisecond, while the output is read, so that the program never blocks on a full terminal.
  bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
      if (Clock::now() >= deadline) return false;
      if (try_reap(WNOHANG)) return done();  // ended: the state is now as it stays
      if (eof)
        std::this_thread::sleep_for(1ms);
      else
        read_once(1ms);
    }
    read_available();  // what the program wrote before it came to that state
    return true;
  }

  bool try_reap(int flags) {
    if (reaped) return true;
    int st = 0;
    pid_t r;
    do r = ::waitpid(pid, &st, flags);
    while (r < 0 && errno == EINTR);
    if (r != pid) return false;
    reaped = true;
    status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
    return true;
  }

  void check_position(int row, int column) const {
    int rows = 0, columns = 0;
    vterm_get_size(vt, &rows, &columns);
    if (row < 1 || row > rows || column < 1 || column > columns)
      throw std::out_of_range("no cell " + std::to_string(row) + "," + std::to_string(column) + " on a " +
                              std::to_string(rows) + "x" + std::to_string(columns) + " screen");
  }

  VTermScreenCell raw_cell(int row, int column) const {
    check_position(row, column);
    VTermScreenCell c{};
    vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &c);
    return c;
  }
};

Terminal::Terminal(std::vector<std::string> argv, Options options) : impl_(std::make_unique<Impl>()) {
  if (argv.empty()) throw std::invalid_argument("no program to run");
  impl_->options = std::move(options);
  const Options& o = impl_->options;
  try {
    impl_->start_vterm();
    // Everything the child needs is built before fork: after it, only async-signal-safe calls.
    std::vector<std::string> env = child_environment(o);
    std::vector<char*> envp = test_support::pointers(env);
    std::vector<char*> args = test_support::pointers(argv);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(o.rows);
    size.ws_col = static_cast<unsigned short>(o.columns);
    const char* cwd = o.cwd.empty() ? nullptr : o.cwd.c_str();

    const pid_t pid = ::forkpty(&impl_->master, nullptr, nullptr, &size);
    if (pid < 0) fail("forkpty");
    if (pid == 0) {
      // The program starts as from a login shell: no signal blocked or ignored that the
      // test runner happened to block or ignore.
      sigset_t none;
      ::sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      struct sigaction dfl {};
      dfl.sa_handler = SIG_DFL;
      for (int s = 1; s < NSIG; ++s) ::sigaction(s, &dfl, nullptr);
      if (cwd && ::chdir(cwd) != 0) {
        ::perror(cwd);
        ::_exit(127);
      }
      environ = envp.data();
      ::execvp(args[0], args.data());
      ::perror(args[0]);
      ::_exit(127);
    }
    impl_->pid = pid;
    ::fcntl(impl_->master, F_SETFD, FD_CLOEXEC);
    ::fcntl(impl_->master, F_SETFL, ::fcntl(impl_->master, F_GETFL) | O_NONBLOCK);
  } catch (...) {
    if (impl_->vt) vterm_free(impl_->vt);
    throw;
  }
}

Terminal::~Terminal() {
  if (impl_->pid > 0 && !impl_->try_reap(WNOHANG)) {
    ::kill(-impl_->pid, SIGKILL);  // the program's whole process group
    ::kill(impl_->pid, SIGKILL);
    impl_->try_reap(0);
  }
  if (impl_->master >= 0) ::close(impl_->master);
  vterm_free(impl_->vt);
}

void Terminal::send(std::string_view bytes) {
  impl_->write_all(bytes);
}

namespace {

// The bytes that a process has read so far through read calls ("rchar" in /proc/PID/io), or
// -1 when it cannot be told.
long long bytes_read(int pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string name; io >> name;) {
    long long value = 0;
    if (!(io >> value)) break;
    if (name == "rchar:") return value;
  }
  return -1;
}

// Whether the process sleeps in a call that waits for input: a poll or select on at least one
// descriptor, an epoll wait or a read (from /proc/PID/syscall: the call's number and its
// arguments; "running" while it runs).
bool waits_for_input(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string first;
  if (!(in >> number >> first)) return false;  // "running", or the process is gone
  const unsigned long arg = std::stoul(first, nullptr, 16);
  switch (number) {
#ifdef SYS_poll
    case SYS_poll: return arg >= 1;  // the count of descriptors is the second argument
#endif
#ifdef SYS_select
    case SYS_select: return arg >= 1;  // the first argument: the highest descriptor + 1
#endif
    case SYS_pselect6: return arg >= 1;
#ifdef SYS_epoll_wait
    case SYS_epoll_wait: return true;
#endif
    case SYS_epoll_pwait: return true;
    case SYS_read: return true;
    default: break;
  }
  if (number == SYS_ppoll) {
    std::string second;
    return in >> second && std::stoul(second, nullptr, 16) >= 1;
  }
  return false;
}

}  // namespace

bool Terminal::send_read(std::string_view bytes, std::chrono::milliseconds timeout) {
  const long long before = bytes_read(impl_->pid);
  send(bytes);
  if (before < 0) return false;
  const auto enough = before + static_cast<long long>(bytes.size());
  // A program that ended on the bytes has taken them (an ended process counts no reads).
  return impl_->wait_for([&] { return impl_->reaped || bytes_read(impl_->pid) >= enough; }, timeout);
}

bool Terminal::wait_for_key_wait(std::chrono::milliseconds timeout) {
  return impl_->wait_for([&] { return waits_for_input(impl_->pid); }, timeout);
}

bool Terminal::wait_for_program(std::string_view name, std::chrono::milliseconds timeout) {
  struct stat slave {};
  const char* slave_name = ::ptsname(impl_->master);
  if (!slave_name || ::stat(slave_name, &slave) != 0) fail("the pseudo-terminal's name");
  // /proc/PID/stat: "PID (NAME) STATE PPID PGRP SESSION TTY_NR ...".
  const auto runs_here = [&] {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string pid = entry.path().filename();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      // Through the stream, which takes a process gone meanwhile as an empty line.
      std::ifstream in(entry.path() / "stat");
      std::string stat;
      std::getline(in, stat);
      const auto open = stat.find('('), close = stat.rfind(')');
      if (open == std::string::npos || close == std::string::npos) continue;
      std::istringstream rest(stat.substr(close + 1));
      std::string state;
      long parent = 0, group = 0, session = 0;
      unsigned long long tty = 0;
      rest >> state >> parent >> group >> session >> tty;
      if (stat.substr(open + 1, close - open - 1) == name && tty == slave.st_rdev && state != "Z")
        return true;
    }
    return false;
  };
  return impl_->wait_for(runs_here, timeout);
}

bool Terminal::wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    if (impl_->eof) return false;  // nothing can change any more
    // In slices: `done` may hang on more than the output (the terminal's modes, a file).
    impl_->read_once(std::min(10ms, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
  }
}

bool Terminal::wait_for_text(int row, std::string_view utf8, std::chrono::milliseconds timeout) {
  return wait_until([&] { return row_text(row).find(utf8) != std::string::npos; }, timeout);
}

bool Terminal::wait_for_text(std::string_view utf8, std::chrono::milliseconds timeout) {
  return wait_until(
      [&] {
        for (int r = 1; r <= rows(); ++r)
          if (row_text(r).find(utf8) != std::string::npos) return true;
        return false;
      },
      timeout);
}

void Terminal::settle(std::chrono::milliseconds quiet) {
  // Bounded, so that a program that never stops drawing fails the test instead of hanging it.
  const auto deadline = Clock::now() + 10s;
  auto last = Clock::now();
  while (Clock::now() < deadline) {
    const auto left = quiet - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last);
    if (left <= 0ms) return;
    if (impl_->read_once(left)) last = Clock::now();
    if (impl_->eof) return;
  }
}

Cell Terminal::cell(int row, int column) const {
  const VTermScreenCell c = impl_->raw_cell(row, column);
  return Cell{c.chars[0] == 0 ? std::uint8_t{0x20} : byte_of_glyph(static_cast<char32_t>(c.chars[0])),
              cga_colour(c.fg, VTERM_COLOR_IS_DEFAULT_FG(&c.fg)),
              cga_colour(c.bg, VTERM_COLOR_IS_DEFAULT_BG(&c.bg)), c.attrs.blink != 0};
}

std::string Terminal::row_text(int row) const {
  std::string text;
  for (int col = 1; col <= columns(); ++col) {
    const VTermScreenCell c = impl_->raw_cell(row, col);
    if (c.chars[0] == static_cast<std::uint32_t>(-1)) continue;  // the right half of a wide glyph
    if (c.chars[0] == 0) {
      text += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i)
      cp437::append_utf8(text, static_cast<char32_t>(c.chars[i]));
  }
  return text;
}

std::string Terminal::row_cp437(int row) const {
  std::string bytes;
  for (int col = 1; col <= columns(); ++col) bytes += static_cast<char>(cell(row, col).ch);
  return bytes;
}

Cursor Terminal::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(impl_->state, &pos);
  return Cursor{pos.row + 1, pos.col + 1, impl_->cursor_visible};
}

std::string Terminal::dump() const {
  const Cursor c = cursor();
  std::string out = std::to_string(rows()) + "x" + std::to_string(columns()) + " screen, cursor at " +
                    std::to_string(c.row) + "," + std::to_string(c.column) +
                    (c.visible ? " (visible)" : " (hidden)") +
                    (impl_->altscreen ? ", alternate screen" : "") + "\n";
  char label[16];
  for (int r = 1; r <= rows(); ++r) {
    std::snprintf(label, sizeof label, "%2d |", r);
    out += label + row_text(r) + "|\n";
  }
  // One hex digit per cell; '.' the default colour, '?' a colour that is not CGA's.
  auto digit = [](int colour) { return colour == -1 ? '.' : colour < 0 ? '?' : "0123456789ABCDEF"[colour]; };
  out += "colours (fg, bg, * blink) of the rows that are not plain:\n";
  for (int r = 1; r <= rows(); ++r) {
    std::string fg, bg, blink;
    bool plain = true;
    for (int col = 1; col <= columns(); ++col) {
      const Cell cl = cell(r, col);
      fg += digit(cl.fg);
      bg += digit(cl.bg);
      blink += cl.blink ? '*' : ' ';
      plain = plain && cl.fg == -1 && cl.bg == -1 && !cl.blink;
    }
    if (plain) continue;
    std::snprintf(label, sizeof label, "%2d", r);
    out += std::string(label) + "f|" + fg + "|\n" + label + "b|" + bg + "|\n";
    if (blink.find('*') != std::string::npos) out += std::string(label) + "*|" + blink + "|\n";
  }
  return out;
}

const std::string& Terminal::output() const {
  return impl_->output;
}

bool Terminal::alternate_screen() const {
  return impl_->altscreen;
}
bool Terminal::alternate_screen_used() const {
  return impl_->altscreen_used;
}

std::string Terminal::tty_modes() const {
  // On Linux the master answers for the slave's line discipline.
  termios t{};
  if (::tcgetattr(impl_->master, &t) != 0) fail("tcgetattr");
  char part[64];
  std::snprintf(part, sizeof part, "%lx:%lx:%lx:%lx", static_cast<unsigned long>(t.c_iflag),
                static_cast<unsigned long>(t.c_oflag), static_cast<unsigned long>(t.c_cflag),
                static_cast<unsigned long>(t.c_lflag));
  std::string modes = part;
  for (const cc_t cc : t.c_cc) {
    std::snprintf(part, sizeof part, ":%lx", static_cast<unsigned long>(cc));
    modes += part;
  }
  return modes;
}

void Terminal::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  vterm_set_size(impl_->vt, rows, columns);
  // The kernel sends SIGWINCH to the terminal's foreground process group itself.
  if (::ioctl(impl_->master, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
}

int Terminal::rows() const {
  int r = 0, c = 0;
  vterm_get_size(impl_->vt, &r, &c);
  return r;
}

int Terminal::columns() const {
  int r = 0, c = 0;
  vterm_get_size(impl_->vt, &r, &c);
  return c;
}

int Terminal::wait_exit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!impl_->try_reap(WNOHANG)) {
    const auto now = Clock::now();
    if (now >= deadline) return -1;
    if (impl_->eof)
      std::this_thread::sleep_for(1ms);  // output is closed; the program is about to end
    else
      impl_->read_once(std::min(10ms, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
  }
  // Collect what the program wrote before it ended. A background child that keeps the
  // terminal open can hold off the end of output: bounded by the same deadline.
  while (!impl_->eof && Clock::now() < deadline)
    impl_->read_once(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()));
  return impl_->status;
}

bool Terminal::running() {
  return !impl_->try_reap(WNOHANG);
}

void Terminal::signal(int signo) {
  if (!impl_->reaped && ::kill(impl_->pid, signo) != 0) fail("kill");
}

int Terminal::pid() const {
  return impl_->pid;
}

}  // namespace pty_test
