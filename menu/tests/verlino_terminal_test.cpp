// verlino on terminals as Linux users have them: one that never answers a query, keys held
// down or typed while a child runs, a locale whose character set is not UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "menu/tests/verlino_session.h"

namespace {

using menu_test::VerlinoSession;
using namespace std::chrono_literals;

std::size_t count(std::string_view haystack, std::string_view needle) {
  std::size_t n = 0;
  for (auto at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// Types a path at the path input and waits for the menu that lists it.
void change_path(VerlinoSession& session, const std::string& path) {
  auto& terminal = session.terminal();
  terminal.send("1");
  ASSERT_TRUE(terminal.wait_until([&] {
    const auto cursor = terminal.cursor();
    return cursor.row == 18 && cursor.column == 24 && cursor.visible;
  })) << terminal.dump();
  terminal.send(path + "\r");
  ASSERT_TRUE(terminal.wait_until(
      [&] { return session.menu_shown() && terminal.row_text(6).find(path) != std::string::npos; }, 20s))
      << terminal.dump();
}

// A terminal that answers nothing (a serial line, an editor's shell buffer) is asked once in
// the whole run: not again after each command, nor by the previewer that verlino starts.
// One that answers is asked again after every child, where the cursor was left.
TEST(VerlinoTerminal, ATerminalThatNeverAnswersIsAskedOnce) {
  for (const bool answers : {false, true}) {
    SCOPED_TRACE(answers ? "answering" : "never answering");
    VerlinoSession session({}, {}, [&](pty_test::Options& o) { o.answer_queries = answers; });
    auto& terminal = session.terminal();
    session.use_real("zanview");
    ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
    change_path(session, "C:\\");
    terminal.send("3");
    ASSERT_TRUE(terminal.wait_for_text(25, "Seite 1 von")) << terminal.dump();
    terminal.send("\x1b");
    ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
    const std::string& out = terminal.output();
    if (answers) {
      EXPECT_GT(count(out, "\x1b[6n"), 4u);
      EXPECT_GT(count(out, "\x1b[c"), 1u) << "zanview asks at its start";
    } else {
      EXPECT_EQ(count(out, "\x1b[6n"), 1u);
      EXPECT_EQ(count(out, "\x1b[c"), 1u);
      EXPECT_EQ(count(out, "\x1b[?u"), 1u);
    }
    terminal.send("\x1b");
    EXPECT_EQ(terminal.wait_exit(), 0);
  }
}

}  // namespace
