#include "platform/host/cp437_handle.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "tests/support/cp437_chart.h"

namespace {

std::string drain(int fd) {
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

// A pseudo-terminal whose far end passes the bytes on unchanged (no LF to CR LF).
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios modes{};
    tcgetattr(slave, &modes);
    cfmakeraw(&modes);
    tcsetattr(slave, TCSANOW, &modes);
    fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
};

TEST(Cp437Handle, OnAPipeTheBytesThemselves) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_FALSE(host::is_terminal(ends[1]));
  EXPECT_TRUE(host::write_text(ends[1], test_support::every_byte()));
  EXPECT_TRUE(host::write_line(ends[1],
                               "Gr\x81\xe1"
                               "e"));
  close(ends[1]);
  EXPECT_EQ(drain(ends[0]), test_support::every_byte() +
                                "Gr\x81\xe1"
                                "e\r\n");
  close(ends[0]);
}

TEST(Cp437Handle, OnATerminalGlyphsForEveryControlByteButLineEndsTabAndBell) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  EXPECT_TRUE(host::is_terminal(pty.slave));
  struct Case {
    const char* what;
    std::string cp437;
    std::string utf8;
  };
  const Case cases[] = {
      {"ESC shows its arrow: no sequence starts", "\x1b[2J\x1b]0;x\x07",
       "\xe2\x86\x90[2J\xe2\x86\x90]0;x\x07"},
      {"Ctrl-Z, NUL, backspace and form feed", std::string("\x1a\x00\x08\x0c", 4),
       "\xe2\x86\x92 \xe2\x97\x98\xe2\x99\x80"},
      {"CSI of 8-bit terminals is a glyph anyway",
       "\x9b"
       "2J",
       "\xc2\xa2"
       "2J"},
      {"line ends and tab kept", "a\tb\r\nc\n", "a\tb\r\nc\n"},
      {"DEL is the house", "\x7f", "\xe2\x8c\x82"},
      {"umlauts", "\x84\x94\x81", "\xc3\xa4\xc3\xb6\xc3\xbc"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(host::write_text(pty.slave, c.cp437)) << c.what;
    EXPECT_EQ(drain(pty.master), c.utf8) << c.what;
  }
  EXPECT_TRUE(host::write_line(pty.slave,
                               "\x1b"
                               "x"));
  EXPECT_EQ(drain(pty.master), "\xe2\x86\x90x\r\n");
}

}  // namespace
