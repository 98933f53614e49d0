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

// Waits until the terminal's modes differ from `modes` (or, with `same`, equal them again).
// No output tells of a change of modes: they are looked at again and again.
bool wait_for_modes(pty_test::Terminal& terminal, const std::string& modes, bool same) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while ((terminal.tty_modes() == modes) != same && std::chrono::steady_clock::now() < deadline)
    terminal.wait_until([] { return false; }, 10ms);
  return (terminal.tty_modes() == modes) == same;
}

TEST(ConsoleDevice, CopyConTakesTypedLinesUntilCtrlZ) {
  TempFolder folder;
  pty_test::Options options;
  options.cwd = folder.path().string();
  pty_test::Terminal terminal({COMMAND_COM}, options);
  ASSERT_TRUE(terminal.wait_for_text(1, ">")) << terminal.dump();
  const std::string modes = terminal.tty_modes();
  terminal.send("copy con neu.txt\r");
  // The suspend key goes off while CON is read: Ctrl-Z would stop the interpreter otherwise.
  ASSERT_TRUE(wait_for_modes(terminal, modes, false)) << terminal.dump();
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

// Ctrl+C at the prompt ends the reading of CON, and the prompt takes the next line as it is.
TEST(ConsoleDevice, CtrlCEndsTheReadingAndTheNextLineRuns) {
  TempFolder folder;
  pty_test::Options options;
  options.cwd = folder.path().string();
  pty_test::Terminal terminal({COMMAND_COM}, options);
  ASSERT_TRUE(terminal.wait_for_text(1, ">")) << terminal.dump();
  const std::string modes = terminal.tty_modes();
  terminal.send("copy con neu.txt\r");
  ASSERT_TRUE(wait_for_modes(terminal, modes, false)) << terminal.dump();
  terminal.send("\x03");
  ASSERT_TRUE(wait_for_modes(terminal, modes, true)) << terminal.dump();
  terminal.send("echo weiter\r");
  // The echoed output on a row of its own, not just the typed command.
  ASSERT_TRUE(terminal.wait_until([&] {
    for (int row = 1; row <= 25; ++row)
      if (terminal.row_text(row).starts_with("weiter")) return true;
    return false;
  })) << terminal.dump();
  terminal.send("exit\r");
  EXPECT_EQ(terminal.wait_exit(10s), 0) << terminal.dump();
}

}  // namespace
}  // namespace command_test
