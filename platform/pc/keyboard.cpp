#include "platform/pc/keyboard.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/host/terminal_charset.h"
#include "platform/pc/detail/terminal_io.h"
#include "platform/pc/key_decoder.h"
#include "platform/pc/screen.h"

namespace pc {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::chrono::milliseconds esc_delay() {
  const char* v = std::getenv("VERLINO_ESC_DELAY_MS");
  int ms = 30;
  if (v && *v) {
    int parsed = 0;
    const auto [end, ec] = std::from_chars(v, v + std::strlen(v), parsed);
    if (ec == std::errc() && *end == '\0' && parsed >= 0 && parsed <= 10'000) ms = parsed;
  }
  return std::chrono::milliseconds(ms);
}

// A wait's limit as poll and epoll_wait take it: a negative limit (no deadline) waits until
// input comes, as -1 tells them; clamped to 0 it would make the wait spin.
int poll_timeout(std::chrono::milliseconds limit) {
  if (limit.count() < 0) return -1;
  return static_cast<int>(std::min<std::chrono::milliseconds::rep>(limit.count(), 1'000'000));
}

// Redirected input: read in blocks, handed out byte by byte.
struct RedirectedInput {
  unsigned char buffer[4096];
  std::size_t size = 0, next = 0;
  bool eof = false;

  bool available() const { return next < size; }
  // Reads more when the buffer is used up; waits up to `limit` for it to come.
  void fill(std::chrono::milliseconds limit) {
    if (available() || eof) return;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int r = ::poll(&p, 1, poll_timeout(limit));
    if (r <= 0) return;
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      size = static_cast<std::size_t>(n), next = 0;
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      eof = true;
    }
  }
};
RedirectedInput redirected;
bool terminal_gone = false;  // the terminal hung up

// Waits up to `limit` for input on standard input. While the program waits for a key, a
// resize repaints at once (`repaint`); elsewhere it waits for the next flush.
// True when input is there.
bool wait_readable(std::chrono::milliseconds limit, bool repaint) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {io::wake_fd(), POLLIN, 0}};
  const int r = ::poll(fds, repaint && io::wake_fd() >= 0 ? 2 : 1, poll_timeout(limit));
  if (r <= 0) return false;
  if (fds[1].revents & POLLIN) {
    io::drain_wake_fd();
    flush();  // takes the resize and repaints
  }
  return fds[0].revents != 0;
}

// One read of what waits on standard input, up to `limit` for it to come, into decoder().
// `enter_became_line_feed`: the modes it was typed in turned Enter's CR into LF, which is
// undone. False when nothing was read.
bool read_once(std::chrono::milliseconds limit, bool enter_became_line_feed) {
  if (terminal_gone || !wait_readable(limit, false)) return false;
  char buf[4096];
  const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  if (n > 0) {
    if (enter_became_line_feed) std::replace(buf, buf + n, '\n', '\r');
    io::decoder().feed(std::string_view(buf, static_cast<std::size_t>(n)), Clock::now());
    return true;
  }
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) terminal_gone = true;
  return false;
}

}  // namespace

namespace io {

KeyDecoder& decoder() {
  // Never destroyed: the terminal is handed back from atexit, after static destructors may
  // have run.
  static KeyDecoder& d = *new KeyDecoder(esc_delay(), &host::terminal_charset());
  return d;
}

bool read_into_decoder(std::chrono::milliseconds limit) {
  return read_once(limit, false);
}

void read_typed_meanwhile(bool enter_became_line_feed) {
  while (read_once(0ms, enter_became_line_feed)) {
  }
}

}  // namespace io

std::optional<Key> poll_key() {
  if (!input_is_terminal()) {
    redirected.fill(0ms);
    if (!redirected.available()) return std::nullopt;
    const std::uint8_t b = redirected.buffer[redirected.next++];
    if (b != 0) return key_for_byte(b);
    redirected.fill(0ms);
    if (!redirected.available()) return Key{0, 0};
    return Key{0, redirected.buffer[redirected.next++]};
  }
  take();
  KeyDecoder& d = io::decoder();
  if (d.queued() == 0) io::read_into_decoder(0ms);
  d.settle(Clock::now());
  if (d.take_dropped_character()) beep();
  return d.next();
}

bool input_exhausted() {
  if (input_is_terminal()) return terminal_gone && io::decoder().queued() == 0;
  redirected.fill(0ms);
  return redirected.eof && !redirected.available();
}

void wait_for_input(std::chrono::milliseconds limit) {
  if (!input_is_terminal()) {
    redirected.fill(limit);
    return;
  }
  KeyDecoder& d = io::decoder();
  if (d.queued() > 0 || terminal_gone) return;
  if (const auto due = d.deadline()) {
    const auto left = std::max(std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()), 0ms);
    limit = limit.count() < 0 ? left : std::min(limit, left);
  }
  wait_readable(limit, true);
}

namespace {

std::chrono::milliseconds time_left(std::optional<Clock::time_point> deadline) {
  if (!deadline) return std::chrono::milliseconds(-1);
  return std::max(std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()), 0ms);
}

bool passed(std::optional<Clock::time_point> deadline) {
  return deadline && Clock::now() >= *deadline;
}

// The bytes waiting in the terminal's input queue.
int queued_at_terminal() {
  int n = 0;
  return ::ioctl(STDIN_FILENO, FIONREAD, &n) == 0 ? n : 0;
}

}  // namespace

KeyDownWatch::KeyDownWatch() {
  if (!input_is_terminal()) return;
  take();
  KeyDecoder& d = io::decoder();
  if (io::kitty_supported()) {
    // The type-ahead is read now, in the mode in which it was typed.
    while (io::read_into_decoder(0ms)) {
    }
    d.settle(Clock::now());
    queued_keys_ = d.queued();
    d.take_modifier_press();
    io::push_kitty_key_down_mode();
    decoding_ = true;
    return;
  }
  epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
  if (epoll_fd_ < 0) return;
  epoll_event in{};
  in.events = EPOLLIN | EPOLLET;
  in.data.fd = STDIN_FILENO;
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, STDIN_FILENO, &in);
  if (io::wake_fd() >= 0) {
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.fd = io::wake_fd();
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, io::wake_fd(), &wake);
  }
  // Edge-triggered, the queue as it stands is reported once now; from here on only bytes
  // that arrive.
  epoll_event seen[2];
  ::epoll_wait(epoll_fd_, seen, 2, 0);
  queued_bytes_ = queued_at_terminal();
}

KeyDownWatch::~KeyDownWatch() {
  if (decoding_) io::pop_kitty_key_down_mode();
  if (epoll_fd_ >= 0) ::close(epoll_fd_);
}

bool KeyDownWatch::wait(std::optional<Clock::time_point> deadline) {
  if (!input_is_terminal()) {
    redirected.fill(0ms);
    if (redirected.available()) return true;
    if (deadline) ::poll(nullptr, 0, poll_timeout(time_left(deadline)));
    return false;
  }
  return decoding_ ? wait_decoded(deadline) : wait_unread(deadline);
}

// The bytes stay in the terminal's queue, for the next reader: a key went down when the
// queue grew.
bool KeyDownWatch::wait_unread(std::optional<Clock::time_point> deadline) {
  if (epoll_fd_ < 0) {
    // Out of descriptors: any input there ends the wait, the type-ahead too.
    while (!terminal_gone && !wait_readable(time_left(deadline), true))
      if (passed(deadline)) return false;
    return !terminal_gone;
  }
  for (;;) {
    if (terminal_gone) return false;
    epoll_event events[2];
    const int n = ::epoll_wait(epoll_fd_, events, 2, poll_timeout(time_left(deadline)));
    if (n < 0 && errno != EINTR) return false;
    for (int i = 0; i < n; ++i) {
      if (events[i].data.fd != STDIN_FILENO) {
        io::drain_wake_fd();
        flush();  // takes the resize and repaints
        continue;
      }
      if (events[i].events & (EPOLLHUP | EPOLLERR)) return false;
      const int queued = queued_at_terminal();
      if (queued > queued_bytes_) return true;
      queued_bytes_ = queued;  // read by someone else meanwhile
    }
    if (passed(deadline)) return false;
  }
}

// The kitty protocol tells modifier-only presses only in a mode in which every key comes
// as a sequence, and releases too: so the input is read and decoded here. A key that ends
// the wait stays in the decoder for the program's next key poll.
bool KeyDownWatch::wait_decoded(std::optional<Clock::time_point> deadline) {
  KeyDecoder& d = io::decoder();
  while (!terminal_gone) {
    const auto limit = time_left(deadline);
    if (wait_readable(limit, true) && io::read_into_decoder(0ms)) {
      d.settle(Clock::now());
      if (d.take_modifier_press() || d.queued() > queued_keys_) return true;
    }
    if (passed(deadline)) break;
  }
  return false;
}

void discard_type_ahead() {
  if (!input_is_terminal()) return;
  io::decoder().clear();
  ::tcflush(STDIN_FILENO, TCIFLUSH);
}

}  // namespace pc
