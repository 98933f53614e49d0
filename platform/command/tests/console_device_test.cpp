// CON on a real pseudo-terminal: "copy con" takes typed lines until Ctrl-Z and Enter, as on
// DOS, while the terminal's suspend key is off, and leaves the terminal's modes as it found
// them.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/command/tests/interpreter_run.h"
#include "tests/pty/pty_terminal.h"

namespace command_test {
namespace {

using namespace std::chrono_literals;

TEST(ConsoleDevice, CopyConTakesTypedLinesUntilCtrlZ) {
  TempFolder folder;
  pty_test::Options options;
  options.cwd = folder.path().string();
  pty_test::Terminal terminal({COMMAND_COM}, options);
  ASSERT_TRUE(terminal.wait_for_text(1, ">")) << terminal.dump();
  const std::string modes = terminal.tty_modes();
  terminal.send("copy con neu.txt\r");
  // The suspend key goes off while CON is read: Ctrl-Z would stop the interpreter otherwise.
  // No output tells of the change: the modes are looked at again and again.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (terminal.tty_modes() == modes && std::chrono::steady_clock::now() < deadline)
    terminal.wait_until([] { return false; }, 10ms);
  ASSERT_NE(terminal.tty_modes(), modes) << terminal.dump();
  terminal.send("Zeile eins\r");
  terminal.send("Größe\r");
  terminal.send("\x1a\r");
  ASSERT_TRUE(terminal.wait_for_text("1 Datei(en) kopiert")) << terminal.dump();
  EXPECT_EQ(read_file(folder / "neu.txt"),
            "Zeile eins\r\nGr\x94\xe1"
            "e\r\n");  // typed UTF-8 as CP437, lines in CR LF
  EXPECT_EQ(terminal.tty_modes(), modes);
  terminal.send("exit\r");
  EXPECT_EQ(terminal.wait_exit(10s), 0) << terminal.dump();
}

}  // namespace
}  // namespace command_test
