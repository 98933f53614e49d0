// A test harness that runs a built program on a real 80 x 25 pseudo-terminal and reads
// its screen back cell by cell through libvterm, as a user would see it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pty_test {

using namespace std::chrono_literals;

// A cell colour that is neither the default nor one of the 16 CGA colours (a 256-colour
// index above 15, or a 24-bit colour that is not exactly a CGA one).
inline constexpr int kNotCga = -2;

// The 16 CGA colours as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> kCgaRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

struct Cell {
  std::uint8_t ch;  // the CP437 byte whose glyph stands there (0x20 for an erased cell)
  int fg;           // CGA colour 0-15, -1 for the terminal's default, kNotCga for any other
  int bg;           // CGA colour 0-15, -1 for the terminal's default, kNotCga for any other
  bool blink;
};

struct Cursor {
  int row;     // 1-based
  int column;  // 1-based
  bool visible;
};

// The program gets the test's environment with TERM=xterm-256color and LANG=C.UTF-8, and
// without LC_ALL, LC_CTYPE, LINES, COLUMNS and VERLINO_TERMINAL, before `env` and `unset_env`
// apply.
struct Options {
  int rows = 25;
  int columns = 80;
  std::string cwd{};                         // empty: the test's own
  std::vector<std::string> env{};            // NAME=VALUE added to (or replacing in) the test's environment
  std::vector<std::string> unset_env{};      // names removed from it
  bool answer_queries = true;                // false: no query is ever answered (a serial line)
  bool answer_cursor_queries = true;         // reply to CSI 6n (other queries are answered)
  std::chrono::milliseconds reply_delay{0};  // hold each reply this long (while output is still read)
};

class Terminal {
 public:
  Terminal(std::vector<std::string> argv, Options options = {});
  ~Terminal();  // kills the program if it still runs
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Sends bytes exactly as a terminal would send them for keys.
  void send(std::string_view bytes);
  // Sends the bytes and waits until the program has read at least as many (its count of bytes
  // read grows by that much), or has ended: for keys whose moment of arrival matters, such as
  // a lone Esc that must not meet the next key in one read.
  bool send_read(std::string_view bytes, std::chrono::milliseconds timeout = 5s);
  // Waits until the program sleeps waiting for input: in a poll on a descriptor, or in a read.
  // For a key that a pause before the wait would throw away.
  bool wait_for_key_wait(std::chrono::milliseconds timeout = 5s);
  // Waits until a process of that name (as `ps` shows it) runs on the terminal: for a child
  // that a shell has become with exec.
  bool wait_for_program(std::string_view name, std::chrono::milliseconds timeout = 5s);

  // Reads the program's output into the screen until `done` holds or `timeout` passes;
  // `done` is checked on each output and at least every 10 ms.
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s);
  // Waits until a row (1-based) contains `utf8` (the glyphs as UTF-8).
  bool wait_for_text(int row, std::string_view utf8, std::chrono::milliseconds timeout = 5s);
  // Waits until the screen contains `utf8` anywhere.
  bool wait_for_text(std::string_view utf8, std::chrono::milliseconds timeout = 5s);
  // Reads output until none has come for `quiet`.
  void settle(std::chrono::milliseconds quiet = 50ms);

  Cell cell(int row, int column) const;  // 1-based
  std::string row_text(int row) const;   // the row's glyphs as UTF-8, trailing blanks kept
  std::string row_cp437(int row) const;  // the row as CP437 bytes
  Cursor cursor() const;
  std::string dump() const;  // the screen with colours and cursor, for failure messages

  // Every byte the program wrote so far, raw.
  const std::string& output() const;

  // Whether the program has the alternate screen switched on now, and whether it ever did.
  bool alternate_screen() const;
  bool alternate_screen_used() const;

  // The pseudo-terminal's line discipline settings, in the form `stty -g` prints, so that a
  // test can compare them before and after the program.
  std::string tty_modes() const;

  // Changes the terminal's size as a user dragging the window would: the program gets SIGWINCH.
  void resize(int rows, int columns);
  int rows() const;
  int columns() const;

  // Waits for the program to end; its exit code, or 128 + signal. -1 on timeout.
  int wait_exit(std::chrono::milliseconds timeout = 10s);
  bool running();
  void signal(int signo);
  int pid() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pty_test
