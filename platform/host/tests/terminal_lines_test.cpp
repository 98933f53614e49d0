// The held line and the progress line on a real pseudo-terminal.
#include "platform/host/terminal_lines.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tests/pty/pty_terminal.h"

namespace {

using namespace std::chrono_literals;
using pty_test::Terminal;

constexpr char kPrompt[] = "Weiter mit beliebiger Taste";

TEST(HeldLine, AKeyEndsTheWaitAndIsTakenWhole) {
  struct Case {
    const char* what;
    const char* key;
  };
  const Case cases[] = {
      {"a letter", "x"},
      {"Enter", "\r"},
      {"Ctrl+C, a key like any other", "\x03"},
      {"Esc", "\x1b"},
      {"Ctrl+Up, a whole escape sequence", "\x1b[1;5A"},
      {"F5", "\x1b[15~"},
      {"an umlaut in UTF-8", "\xc3\xa4"},
  };
  for (const Case& c : cases) {
    Terminal t({HOST_TERMINAL_PROBE, "hold"});
    ASSERT_TRUE(t.wait_for_text(2, kPrompt)) << c.what << "\n" << t.dump();
    EXPECT_TRUE(t.row_text(1).starts_with("Zeile ")) << t.dump();
    t.send(c.key);
    ASSERT_TRUE(t.wait_for_text("held=")) << c.what << "\n" << t.dump();
    EXPECT_TRUE(t.row_text(2).starts_with("held=key modes=same left=0 ")) << c.what << "\n" << t.dump();
    EXPECT_EQ(t.row_text(2).find(kPrompt), std::string::npos) << "the prompt is erased\n" << t.dump();
    EXPECT_EQ(t.wait_exit(), 0);
  }
}

TEST(HeldLine, WithALimitNoKeyEndsItInTime) {
  Terminal t({HOST_TERMINAL_PROBE, "hold", "300"});
  ASSERT_TRUE(t.wait_for_text(2, kPrompt)) << t.dump();
  ASSERT_TRUE(t.wait_for_text("held=", 5s)) << t.dump();
  EXPECT_TRUE(t.row_text(2).starts_with("held=none modes=same left=0 ")) << t.dump();
  // The whole limit, by the probe's own clock.
  const std::string row = t.row_text(2);
  const std::size_t took = row.find("took=");
  ASSERT_NE(took, std::string::npos) << t.dump();
  EXPECT_GE(std::stoi(row.substr(took + 5)), 300) << t.dump();
}

TEST(HeldLine, StaysUntilAKeyWithoutALimit) {
  Terminal t({HOST_TERMINAL_PROBE, "hold"});
  ASSERT_TRUE(t.wait_for_text(2, kPrompt)) << t.dump();
  // Nothing ends it but a key: a second on, it still waits.
  EXPECT_FALSE(t.wait_for_text("held=", 1s)) << t.dump();
  EXPECT_TRUE(t.running());
  t.send(" ");
  EXPECT_TRUE(t.wait_for_text("held=key")) << t.dump();
}

// Keys typed before the prompt stood (while the tool worked, a held key's repeats) do not
// answer it, and are gone afterwards.
TEST(HeldLine, KeysTypedBeforeThePromptAreNoAnswer) {
  Terminal t({HOST_TERMINAL_PROBE, "hold", "300", "typed-first"});
  ASSERT_TRUE(t.wait_for_text(1, "Zeile")) << t.dump();
  t.send("x\r\r");  // echoed: the terminal is in its own modes until the line is held
  EXPECT_TRUE(t.wait_for_text("held=none modes=same left=0 ")) << t.dump();
}

// A key held down (Enter repeating every 40 ms) ends the wait once, and all its repeats are
// read with it: none is left for the program that started the tool.
TEST(HeldLine, AHeldKeyActsOnceWithItsRepeats) {
  Terminal t({HOST_TERMINAL_PROBE, "hold"});
  ASSERT_TRUE(t.wait_for_text(2, kPrompt)) << t.dump();
  for (int i = 0; i < 25; ++i) {
    t.send("\r");
    std::this_thread::sleep_for(40ms);  // the terminal's auto-repeat
  }
  ASSERT_TRUE(t.wait_for_text("held=")) << t.dump();
  EXPECT_TRUE(t.row_text(2).starts_with("held=key modes=same left=0 ")) << t.dump();
}

// Where the terminal speaks the kitty keyboard protocol, the line asks for its key events:
// a repeat of a key held from before is no answer, a press is, and the wait reads on until
// that key is let go, however long it is held.
TEST(HeldLine, OnAKittyTerminalAFreshPressEndsItAndItsReleaseIsTaken) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // sent 300 ms apart
    const char* result;
  };
  const Case cases[] = {
      {"repeats of a key held from before", {"\x1b[13;1:2u\x1b[13;1:2u", "\x1b[13;1:2u"}, "held=none"},
      {"a press, held, then let go", {"\x1b[13u", "\x1b[13;1:2u", "\x1b[13;1:3u"}, "held=key"},
      {"Shift+F5 pressed and let go", {"\x1b[15;2~", "\x1b[15;2:3~"}, "held=key"},
      {"a terminal that took no kitty mode", {"a"}, "held=key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Terminal t({HOST_TERMINAL_PROBE, "hold", "1200", "kitty"});
    ASSERT_TRUE(t.wait_for_text(2, kPrompt)) << t.dump();
    for (const std::string& key : c.keys) {
      t.send(key);
      std::this_thread::sleep_for(300ms);
    }
    ASSERT_TRUE(t.wait_for_text("held=", 5s)) << t.dump();
    EXPECT_TRUE(t.row_text(2).starts_with(std::string(c.result) + " modes=same left=0 ")) << t.dump();
    const std::string& out = t.output();
    const auto pushed = out.find("\x1b[>11u");
    ASSERT_NE(pushed, std::string::npos) << "the key events asked for";
    EXPECT_NE(out.find("\x1b[<u", pushed), std::string::npos) << "and the mode popped again";
    EXPECT_EQ(t.wait_exit(), 0);
  }
}

// Every signal that ends the program ends it during the held line too, and only after the
// terminal has its modes back: whether a user sent it or the kernel did (an alarm the
// program inherited across exec, si_code SI_KERNEL).
TEST(HeldLine, AnEndingSignalEndsItWithTheModesBack) {
  std::string modes_before;
  {
    Terminal fresh({"/bin/sleep", "10"});
    modes_before = fresh.tty_modes();
  }
  struct Case {
    const char* what;
    int signo;
    bool sent;  // false: the inherited alarm comes by itself
  };
  const Case cases[] = {
      {"the kernel's alarm, inherited across exec", SIGALRM, false},
      {"SIGUSR1 from another process", SIGUSR1, true},
      {"SIGTERM", SIGTERM, true},
      {"a real-time signal", SIGRTMIN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> argv{HOST_TERMINAL_PROBE, "hold"};
    if (!c.sent) argv = {HOST_TERMINAL_PROBE, "alarm", "1", "hold"};
    Terminal t(argv);
    ASSERT_TRUE(t.wait_for_text(2, kPrompt)) << t.dump();
    ASSERT_NE(t.tty_modes(), modes_before) << "the line is held in the terminal's raw mode";
    if (c.sent) t.signal(c.signo);
    EXPECT_EQ(t.wait_exit(), 128 + c.signo) << t.dump();
    EXPECT_EQ(t.output().find("held="), std::string::npos) << "it did not run on\n" << t.dump();
    EXPECT_EQ(t.tty_modes(), modes_before);
  }
}

TEST(HeldLine, NothingWaitsWithoutATerminalOnStandardInput) {
  Terminal t({"/bin/sh", "-c", std::string("exec ") + HOST_TERMINAL_PROBE + " hold </dev/null"});
  ASSERT_TRUE(t.wait_for_text("held=")) << t.dump();
  EXPECT_TRUE(t.row_text(2).starts_with("held=none")) << t.dump();
  EXPECT_EQ(t.output().find(kPrompt), std::string::npos) << t.output();
}

TEST(ToolLine, BreaksBetweenWordsAtTheWidth) {
  struct Case {
    const char* what;
    std::string line;
    int width;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"fits", "Datei fehlt.", 40, {"Datei fehlt."}},
      {"empty", "", 40, {""}},
      {"exactly the width", "abc def", 7, {"abc def"}},
      {"a blank just behind the row", "abc def ghi", 7, {"abc def", "ghi"}},
      {"breaks before the word that does not fit", "abc defgh", 7, {"abc", "defgh"}},
      {"the blanks at a break go", "abc    def", 5, {"abc", "def"}},
      {"a word longer than a row is cut", "a abcdefghij", 4, {"a", "abcd", "efgh", "ij"}},
      {"trailing blanks print nothing", "abc   ", 10, {"abc"}},
      {"the message of a PDF",
       "Kein Druckserver erreichbar; die Druckausgabe steht in "
       "/tmp/ein/sehr/langer/ordner/ohne/blanks/t.pdf.",
       40,
       {"Kein Druckserver erreichbar; die", "Druckausgabe steht in",
        "/tmp/ein/sehr/langer/ordner/ohne/blanks/", "t.pdf."}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string_view> rows = host::message_rows(c.line, c.width);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.end()), c.rows) << c.what;
  }
}

// Whatever the program before left in the row and its colours, the line starts at column 1
// of a cleared row in its own colours, breaks between words, and the terminal's colours
// come back behind it.
TEST(ToolLine, OnATerminalIsAMessageOfItsOwn) {
  pty_test::Options options;
  options.columns = 40;
  Terminal t(
      {HOST_TERMINAL_PROBE, "line", "Kein Druckserver erreichbar; die Druckausgabe steht in text3.pdf."},
      options);
  ASSERT_TRUE(t.wait_for_text("Ende")) << t.dump();
  EXPECT_EQ(t.row_text(1), "Kein Druckserver erreichbar; die" + std::string(8, ' ')) << t.dump();
  EXPECT_EQ(t.row_text(2), "Druckausgabe steht in text3.pdf." + std::string(8, ' ')) << t.dump();
  EXPECT_EQ(t.row_text(3), "Ende" + std::string(36, ' ')) << t.dump();
  for (const int row : {1, 2})
    for (const int column : {1, 40}) {
      EXPECT_EQ(t.cell(row, column).fg, 15) << row << "," << column << "\n" << t.dump();
      EXPECT_EQ(t.cell(row, column).bg, 1) << row << "," << column << "\n" << t.dump();
    }
  EXPECT_EQ(t.cell(3, 1).fg, -1) << t.dump();
  EXPECT_EQ(t.cell(3, 1).bg, -1) << t.dump();
}

TEST(ProgressLine, RewrittenInPlaceAFewTimesASecondAndClearedAtTheEnd) {
  Terminal t({HOST_TERMINAL_PROBE, "progress"});
  ASSERT_TRUE(t.wait_for_text(1, "Ende")) << t.dump();
  EXPECT_EQ(t.row_text(1), "Ende" + std::string(76, ' ')) << t.dump();
  // A thousand calls in far less than the interval write the first line only.
  std::size_t shown = 0;
  for (std::size_t at = 0; (at = t.output().find("Seite ", at)) != std::string::npos; ++at) ++shown;
  EXPECT_EQ(shown, 1u) << t.output();
  EXPECT_NE(t.output().find("Seite 1 von 1000"), std::string::npos) << t.output();
  EXPECT_EQ(t.cell(1, 1).bg, -1) << "the terminal's colours again where it stood\n" << t.dump();
}

}  // namespace
