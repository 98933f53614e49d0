// A small program on the PC screen for the terminal tests: it draws, reads keys and waits
// as the console does, and shows on its screen what it saw.
//
//   pc_probe draw [MS] coloured cells and glyphs, and its process id; shows each key;
//                     q ends. With MS, then an interval timer of MS milliseconds
//                     (SIGALRM, sent by the kernel). A signal that ends it removes
//                     the file "cleanup-mark" in its folder
//   pc_probe start    shows where the cursor stood at the start; q ends
//   pc_probe cells    a few cells over what the terminal shows, nothing cleared; q ends
//   pc_probe scroll TOP BOTTOM  X on row 3, column 10, then rows TOP..BOTTOM scroll
//                     up by one, then Y where the cursor stood at the start; q ends
//   pc_probe wait MS [read] [first]  a timed wait (0: none); shows whether a key ended
//                     it and, with "read", the key that the next poll reads; then
//                     ends. With "first", a key is read before the wait, and the
//                     wait begins once another key is there (typed ahead of it)
//   pc_probe report   teletype output at the bottom row, then ends
//   pc_probe big SIZE writes SIZE bytes to the file "big" and shows how it went
//                     ("written" or the errno of the write that failed); q ends
//   pc_probe child    steps aside for `sh -c "$PC_TEST_CHILD"`, takes back, shows the
//                     cursor it found; q ends
#include <fcntl.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/write_all.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/screen.h"
#include "platform/pc/terminal.h"

namespace {

void text(int row, int column, const std::string& s, std::uint8_t attr = 0x07) {
  for (std::size_t i = 0; i < s.size() && column + static_cast<int>(i) <= pc::kColumns; ++i)
    pc::set_cell(row, column + static_cast<int>(i), {static_cast<std::uint8_t>(s[i]), attr});
}

std::string show(pc::Key k) {
  return std::to_string(k.code) + " " + std::to_string(k.scan) + "   ";
}

pc::Key next_key() {
  for (;;) {
    if (auto k = pc::poll_key()) return *k;
    if (pc::input_exhausted()) std::exit(3);
    pc::flush();
    pc::wait_for_input(std::chrono::milliseconds(500));
  }
}

void until_q(int row) {
  for (;;) {
    const pc::Key k = next_key();
    if (k.code == 'q') return;
    text(row, 1, "key " + show(k));
  }
}

void draw(int timer_ms) {
  pc::at_ending_signal([] { unlink("cleanup-mark"); });
  pc::fill_rows(1, pc::kRows, 0x1F);
  text(1, 1, "Hallo", 0x1E);
  text(1, 7, "Welt", 0x4F);
  text(1, 12, "blink", 0x8E);
  for (int b = 0; b < 256; ++b) pc::set_cell(2 + b / 80, 1 + b % 80, {static_cast<std::uint8_t>(b), 0x70});
  for (int c = 0; c < 16; ++c) pc::set_cell(6, 1 + c, {'#', static_cast<std::uint8_t>(c)});
  text(7, 1, "pid " + std::to_string(getpid()) + " ", 0x1F);
  text(25, 71, "Ende unten", 0x30);  // up to the bottom-right cell
  pc::set_cursor({5, 10});
  pc::set_cursor_shape(pc::CursorShape::normal);
  pc::flush();
  if (timer_ms > 0) {
    itimerval timer{};
    timer.it_value.tv_sec = timer_ms / 1000;
    timer.it_value.tv_usec = timer_ms % 1000 * 1000;
    setitimer(ITIMER_REAL, &timer, nullptr);
  }
  until_q(10);
}

void start() {
  pc::take();
  const pc::Position p = pc::cursor_at_start();
  pc::fill_rows(1, pc::kRows, 0x07);
  text(1, 1, "start " + std::to_string(p.row) + "," + std::to_string(p.column));
  until_q(2);
}

void cells() {
  text(2, 2, "XY", 0x1E);
  pc::set_cursor({2, 4});
  pc::set_cursor_shape(pc::CursorShape::normal);
  until_q(10);
}

void scroll(int top, int bottom) {
  pc::take();
  const pc::Position p = pc::cursor_at_start();
  text(3, 10, "X");
  pc::scroll_up(top, bottom, 0x07);
  text(p.row, p.column, "Y");
  pc::set_cursor(p);
  until_q(10);
}

void wait(int ms, bool read_after, bool read_first) {
  if (read_first) {
    text(4, 1, "first?");
    text(4, 1, "first " + show(next_key()));
    pc::flush();
    // The next key, whenever it comes, is typed ahead of the wait.
    pc::wait_for_input(std::chrono::seconds(10));
  }
  pc::KeyDownWatch watch;
  text(1, 1, "waiting");
  pc::flush();
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (ms > 0) deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  const bool down = watch.wait(deadline);
  text(1, 1, down ? "down   " : "timeout");
  if (read_after) text(2, 1, "next " + show(next_key()));
  pc::flush();
}

void report() {
  pc::fill_rows(1, pc::kRows, 0x1F);
  text(1, 1, "erste Zeile", 0x1F);
  pc::set_cursor({25, 1});
  const std::string msg = "Laufzeitfehler 5\r\n\x01\x7f\a";
  pc::console_output(msg.data(), msg.size());
  pc::flush();
}

void big(std::size_t size) {
  pc::take();
  const int fd = open("big", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int error = fd < 0 ? errno : host::write_all(fd, std::string(size, 'x'));
  text(1, 1, error == 0 ? "written" : "errno " + std::to_string(error));
  if (fd >= 0) close(fd);
  until_q(2);
}

void child() {
  pc::fill_rows(1, pc::kRows, 0x1F);
  text(1, 1, "vor dem Kind", 0x1E);
  pc::flush();
  pc::step_aside({3, 1});
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", std::getenv("PC_TEST_CHILD"), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const pc::Position p = pc::take_back();
  text(2, 1, "back " + std::to_string(p.row) + "," + std::to_string(p.column), 0x1E);
  until_q(4);
}

bool has_word(int argc, char** argv, const char* word) {
  for (int i = 3; i < argc; ++i)
    if (std::strcmp(argv[i], word) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "draw")
    draw(argc > 2 ? std::atoi(argv[2]) : 0);
  else if (mode == "start")
    start();
  else if (mode == "cells")
    cells();
  else if (mode == "scroll" && argc > 3)
    scroll(std::atoi(argv[2]), std::atoi(argv[3]));
  else if (mode == "wait" && argc > 2)
    wait(std::atoi(argv[2]), has_word(argc, argv, "read"), has_word(argc, argv, "first"));
  else if (mode == "report")
    report();
  else if (mode == "big" && argc > 2)
    big(static_cast<std::size_t>(std::atol(argv[2])));
  else if (mode == "child")
    child();
  else
    return 2;
  pc::hand_back();
  return 0;
}
