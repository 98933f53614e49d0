// CON on a real pseudo-terminal: "copy con" takes typed lines until Ctrl-Z and Enter, as on
// DOS, while the terminal's suspend key is off, and leaves the terminal's modes as it found
// them.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>

#include "platform/command/tests/interpreter_run.h"
#include "tests/pty/pty_terminal.h"

namespace command_test {
namespace {

using namespace std::chrono_literals;

// Waits until the terminal's modes are `modes` (or, with false, differ). No output tells of a
// change of modes: they are looked at again and again.
bool wait_for_modes(pty_test::Terminal& terminal, const std::string& modes, bool as_found) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while ((terminal.tty_modes() == modes) != as_found && std::chrono::steady_clock::now() < deadline)
    terminal.wait_until([] { return false; }, 10ms);
  return (terminal.tty_modes() == modes) == as_found;
}

// The interactive interpreter in a folder of its own, at its prompt, with "copy con neu.txt"
// typed and the console being read.
class CopyConTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pty_test::Options options;
    options.cwd = folder_.path().string();
    terminal_ = std::make_unique<pty_test::Terminal>(std::vector<std::string>{COMMAND_COM}, options);
    ASSERT_TRUE(terminal_->wait_for_text(1, ">")) << terminal_->dump();
    modes_ = terminal_->tty_modes();
    terminal_->send("copy con neu.txt\r");
    // The suspend key goes off while CON is read: Ctrl-Z would stop the interpreter otherwise.
    ASSERT_TRUE(modes_are(false)) << terminal_->dump();
  }

  bool modes_are(bool as_found) { return wait_for_modes(*terminal_, modes_, as_found); }

  TempFolder folder_;
  std::unique_ptr<pty_test::Terminal> terminal_;
  std::string modes_;
};

TEST_F(CopyConTest, TakesTypedLinesUntilCtrlZ) {
  terminal_->send("Zeile eins\r");
  terminal_->send("Größe\r");
  terminal_->send("\x1a\r");
  ASSERT_TRUE(terminal_->wait_for_text("1 Datei(en) kopiert")) << terminal_->dump();
  EXPECT_EQ(read_file(folder_ / "neu.txt"),
            "Zeile eins\r\nGr\x94\xe1"
            "e\r\n");  // typed UTF-8 as CP437, lines in CR LF
  EXPECT_EQ(terminal_->tty_modes(), modes_);
  terminal_->send("exit\r");
  EXPECT_EQ(terminal_->wait_exit(10s), 0) << terminal_->dump();
}

// Ctrl+C at the prompt breaks the copy off, nothing of it stays, and the prompt takes the
// next line as it is.
TEST_F(CopyConTest, CtrlCBreaksTheCopyOffAndTheNextLineRuns) {
  terminal_->send("schon getippt\r");
  ASSERT_TRUE(terminal_->wait_for_text(2, "schon getippt")) << terminal_->dump();
  terminal_->send("\x03");
  ASSERT_TRUE(modes_are(true)) << terminal_->dump();
  terminal_->send("echo weiter\r");
  // ECHO's output, not just the typed command (which the terminal may show before the
  // prompt when it comes early).
  ASSERT_TRUE(terminal_->wait_until([&] {
    for (int row = 1; row <= 25; ++row) {
      std::string text = terminal_->row_text(row);
      text.erase(text.find_last_not_of(' ') + 1);
      if (text.ends_with("weiter") && !text.ends_with("echo weiter")) return true;
    }
    return false;
  })) << terminal_->dump();
  EXPECT_TRUE(terminal_->wait_for_text("        0 Datei(en) kopiert")) << terminal_->dump();
  EXPECT_FALSE(std::filesystem::exists(folder_ / "neu.txt"));
  terminal_->send("exit\r");
  EXPECT_EQ(terminal_->wait_exit(10s), 0) << terminal_->dump();
}

// "command.com /C LINE" as a program runs it, in a folder of its own, once it reads the
// console and has a line typed. The shell waits for a line first, so that the modes are
// taken before the interpreter changes them.
class CopyConRun : public ::testing::Test {
 protected:
  void start(const std::string& line) {
    pty_test::Options options;
    options.cwd = folder_.path().string();
    terminal_ = std::make_unique<pty_test::Terminal>(
        std::vector<std::string>{"/bin/sh", "-c", "read go; exec \"$0\" /C " + line, COMMAND_COM}, options);
    modes_ = terminal_->tty_modes();
    terminal_->send("\r");
    // The suspend key goes off once CON is read.
    ASSERT_TRUE(wait_for_modes(*terminal_, modes_, false)) << terminal_->dump();
    terminal_->send("schon getippt\r");
    ASSERT_TRUE(terminal_->wait_for_text("schon getippt")) << terminal_->dump();
  }

  TempFolder folder_;
  std::unique_ptr<pty_test::Terminal> terminal_;
  std::string modes_;
};

// Ctrl+C breaks the copy off, nothing of it stays, and the interpreter ends by the key as it
// would have without the reading.
TEST_F(CopyConRun, CtrlCBreaksTheCopyOffLeavesNoFileAndEndsTheRun) {
  ASSERT_NO_FATAL_FAILURE(start("copy con neu.txt"));
  terminal_->send("\x03");
  EXPECT_EQ(terminal_->wait_exit(10s), 128 + SIGINT) << terminal_->dump();
  EXPECT_FALSE(std::filesystem::exists(folder_ / "neu.txt"));
  EXPECT_EQ(terminal_->tty_modes(), modes_);
}

// "copy a + con" joins into a: the result is made beside a until it is complete. A signal
// that ends the interpreter while it reads the console leaves a as it was and nothing
// beside it, SIGKILL too.
TEST_F(CopyConRun, ASignalThatEndsAJoinLeavesItsFirstSourceAndNothingBeside) {
  for (int signo : {SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(signo);
    folder_.write("a", "hallo\r\n");
    ASSERT_NO_FATAL_FAILURE(start("copy a + con"));
    terminal_->signal(signo);
    EXPECT_EQ(terminal_->wait_exit(10s), 128 + signo) << terminal_->dump();
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"a"});
    EXPECT_EQ(folder_.read("a"), "hallo\r\n");
  }
}

}  // namespace
}  // namespace command_test
