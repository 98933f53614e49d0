// Ctrl+C at the interactive prompt, on a real pseudo-terminal: a Ctrl+C that ended a
// command's own reading is that command's, and the next line typed at the prompt runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/command/tests/interpreter_run.h"
#include "tests/pty/pty_terminal.h"

namespace command_test {
namespace {

using namespace std::chrono_literals;

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string screen_text(const pty_test::Terminal& terminal) {
  std::string text;
  for (int row = 1; row <= terminal.rows(); ++row) text += terminal.row_text(row) + "\n";
  return text;
}

TEST(Prompt, CtrlCThatACommandTookLeavesTheNextLineAlone) {
  const struct {
    const char* command;
    const char* shown;  // on the screen, once before Ctrl+C and once more after it
    const char* then;   // typed after the second one
  } cases[] = {
      {"del *.*\r", "Sind Sie sicher (J/N)?", "n\r"},  // the question is asked again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    TempFolder folder;
    write_file(folder / "bleibt.txt", "x");
    pty_test::Options options;
    options.cwd = folder.path().string();
    pty_test::Terminal t({COMMAND_COM}, options);
    std::string prompt = "C:" + folder.path().string() + ">";
    std::replace(prompt.begin(), prompt.end(), '/', '\\');
    ASSERT_TRUE(t.wait_for_text(1, prompt)) << t.dump();
    t.send(c.command);
    ASSERT_TRUE(t.wait_for_text(c.shown)) << t.dump();
    t.send("\x03");
    ASSERT_TRUE(t.wait_until([&] { return count(screen_text(t), c.shown) == 2; })) << t.dump();
    t.send(c.then);
    // The command's end gives a prompt; what is typed there runs.
    ASSERT_TRUE(t.wait_until([&] { return count(screen_text(t), prompt) == 2; })) << t.dump();
    t.send("echo da\r");
    EXPECT_TRUE(t.wait_until([&] {
      return count(screen_text(t), "\nda ") == 1 && count(screen_text(t), prompt) == 3;
    })) << t.dump();
    EXPECT_TRUE(std::filesystem::exists(folder / "bleibt.txt"));
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0) << t.dump();
  }
}

}  // namespace
}  // namespace command_test
