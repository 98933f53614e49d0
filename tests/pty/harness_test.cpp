// The harness itself, checked against small shell programs whose output is known exactly.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <string_view>

#include "tests/pty/pty_terminal.h"

namespace pty_test {
namespace {

Terminal shell(const std::string& script, Options options = {}) {
  return Terminal({"/bin/sh", "-c", script}, std::move(options));
}

TEST(PtyHarness, ReadsGlyphsBackAsCp437) {
  Terminal t = shell("printf '╔═╗ äÄ ⌂ ░\\033[3;5HX'; sleep 5");
  ASSERT_TRUE(t.wait_for_text(3, "X")) << t.dump();
  const std::string glyphs = "╔═╗ äÄ ⌂ ░";
  EXPECT_EQ(t.row_text(1).substr(0, glyphs.size()), glyphs);
  EXPECT_EQ(t.row_cp437(1).substr(0, 11), "\xC9\xCD\xBB \x84\x8E \x7F \xB0 ");
  EXPECT_EQ(t.row_cp437(1).size(), 80u);
  EXPECT_EQ(t.cell(3, 5).ch, 'X');
  EXPECT_EQ(t.cell(3, 4).ch, 0x20);  // never written
  EXPECT_EQ(t.cell(25, 80).ch, 0x20);
  EXPECT_EQ(t.row_text(2), std::string(80, ' '));  // trailing blanks kept
  EXPECT_THROW(t.cell(26, 1), std::out_of_range);
  EXPECT_THROW(t.cell(1, 0), std::out_of_range);
}

// A read can end inside a character's UTF-8 bytes: the screen shows the character whole,
// and nothing of it stays behind for the next row.
TEST(PtyHarness, ReadsACharacterWholeWhoseBytesComeApart) {
  const struct {
    const char* first;  // for printf
    const char* rest;
    std::string_view first_bytes;
  } cases[] = {
      {"\\342", "\\206\\220", "\xe2"},
      {"\\342\\206", "\\220", "\xe2\x86"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Terminal t = shell(std::string{"stty -echo; printf 'A"} + c.first + "'; read a; printf '" + c.rest +
                       "B\\r\\nC'; read b");
    ASSERT_TRUE(t.wait_until([&] { return t.output().ends_with("A" + std::string{c.first_bytes}); }))
        << t.dump();
    t.send("\r");
    ASSERT_TRUE(t.wait_for_text(2, "C")) << t.dump();
    EXPECT_EQ(t.row_text(1).substr(0, 5), "A←B") << t.dump();
    EXPECT_EQ(t.row_text(2).substr(0, 1), "C") << t.dump();
  }
}

TEST(PtyHarness, MapsColoursToCgaNumbers) {
  struct Case {
    const char* sgr;
    int fg, bg;
    bool blink;
  };
  const Case cases[] = {
      {"0", -1, -1, false},
      {"31;44", 4, 1, false},    // ANSI red on blue: CGA 4 on 1
      {"33;46", 6, 3, false},    // yellow is CGA brown, cyan stays 3
      {"93;100", 14, 8, false},  // bright yellow on dark grey
      {"97;47", 15, 7, false},
      {"38;5;12;48;5;3", 9, 6, false},  // 256-colour indices below 16
      {"38;5;200", kNotCga, -1, false},
      {"38;2;170;85;0;48;2;85;255;255", 6, 11, false},  // exact CGA RGB
      {"38;2;0;0;170;48;2;0;0;0", 1, 0, false},
      {"38;2;1;2;3", kNotCga, -1, false},
      {"5;35", 5, -1, true},
      {"5;25;32", 2, -1, false},
  };
  std::string script = "printf '";
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
    script += "\\033[" + std::to_string(i + 1) + ";1H\\033[" + cases[i].sgr + "mAB\\033[0m";
  script += "\\033[20;1Hdone'; sleep 5";
  Terminal t = shell(script);
  ASSERT_TRUE(t.wait_for_text(20, "done")) << t.dump();
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].sgr);
    const Cell c = t.cell(i + 1, 2);
    EXPECT_EQ(c.ch, 'B');
    EXPECT_EQ(c.fg, cases[i].fg);
    EXPECT_EQ(c.bg, cases[i].bg);
    EXPECT_EQ(c.blink, cases[i].blink);
    const Cell after = t.cell(i + 1, 3);  // reset after each sample
    EXPECT_EQ(after.fg, -1);
    EXPECT_EQ(after.bg, -1);
  }
  // The dump shows the colour map of coloured rows.
  EXPECT_NE(t.dump().find(" 2f|44"), std::string::npos) << t.dump();
  EXPECT_NE(t.dump().find(" 2b|11"), std::string::npos) << t.dump();
}

TEST(PtyHarness, TracksCursorAndAlternateScreen) {
  Terminal t = shell(
      "printf '\\033[7;12H'; read a; printf '\\033[?25l\\033[?1049h\\033[2;3H'; read b;"
      " printf '\\033[?1049l\\033[?25h'; read c");
  ASSERT_TRUE(t.wait_until([&] { return t.cursor().row == 7; })) << t.dump();
  EXPECT_EQ(t.cursor().column, 12);
  EXPECT_TRUE(t.cursor().visible);
  EXPECT_FALSE(t.alternate_screen_used());

  t.send("\r");
  ASSERT_TRUE(t.wait_until([&] { return t.alternate_screen(); })) << t.dump();
  t.settle();
  EXPECT_EQ(t.cursor().row, 2);
  EXPECT_EQ(t.cursor().column, 3);
  EXPECT_FALSE(t.cursor().visible);

  t.send("\r");
  ASSERT_TRUE(t.wait_until([&] { return !t.alternate_screen() && t.cursor().visible; })) << t.dump();
  EXPECT_TRUE(t.alternate_screen_used());
}

TEST(PtyHarness, SendsKeysAsExactBytes) {
  Terminal t = shell("stty raw -echo; dd bs=1 count=6 2>/dev/null | od -An -tx1");
  t.send("\x1b[A\x1bOP");
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_NE(t.output().find("1b 5b 41 1b 4f 50"), std::string::npos) << t.dump();
}

// The program asks for the cursor position and shows what came back. With `min 0 time`
// set, dd gives up after the given tenths of a second with no byte.
constexpr const char* kAskCursor =
    "stty raw -echo min 0 time 10; printf '\\033[5;10H'; t0=$(date +%s%N); printf '\\033[6n';"
    " r=$(dd bs=1 count=7 2>/dev/null); t1=$(date +%s%N); stty sane;"
    " printf '\\033[10;1Hgot:%s ms:%d\\n' \"$(printf '%s' \"$r\" | tr '\\033' E)\" $(( (t1 - t0) / 1000000 "
    "))";

TEST(PtyHarness, AnswersCursorQueries) {
  Terminal t = shell(kAskCursor);
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_NE(t.row_text(10).find("got:E[5;10R "), std::string::npos) << t.dump();
}

TEST(PtyHarness, WithholdsCursorRepliesWhenAsked) {
  Options o;
  o.answer_cursor_queries = false;
  Terminal t = shell(kAskCursor, o);
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_NE(t.row_text(10).find("got: ms:"), std::string::npos) << t.dump();
}

TEST(PtyHarness, DelaysCursorRepliesWhileReading) {
  Options o;
  o.reply_delay = 300ms;
  Terminal t = shell(kAskCursor, o);
  ASSERT_TRUE(t.wait_for_text(10, "got:E[5;10R ms:")) << t.dump();
  const std::string row = t.row_text(10);
  const int ms = std::stoi(row.substr(row.find("ms:") + 3));
  EXPECT_GE(ms, 300) << t.dump();  // the program waited for the held reply
  EXPECT_EQ(t.wait_exit(), 0);
}

// The states that a program's output does not show: waiting for a key, having read what was
// sent, having become another program.
TEST(PtyHarness, TellsWhenTheProgramWaitsForInputAndWhatRunsOnTheTerminal) {
  Terminal t = shell("printf ready; sleep 0.2; head -c 3 >/dev/null; exec sleep 30");
  ASSERT_TRUE(t.wait_for_text(1, "ready")) << t.dump();
  // The harness's child, the shell, sleeps and then waits for head; it never reads.
  EXPECT_FALSE(t.wait_for_key_wait(100ms));
  ASSERT_TRUE(t.wait_for_program("head")) << t.dump();
  EXPECT_FALSE(t.wait_for_program("sleep", 0ms)) << "the shell's sleep has ended";
  t.send("xyz\r");
  ASSERT_TRUE(t.wait_for_program("sleep")) << "the shell has become sleep";
  EXPECT_FALSE(t.wait_for_key_wait(100ms)) << "sleep waits for no input";
}

TEST(PtyHarness, KnowsWhenTheProgramHasReadTheBytesSent) {
  Terminal t = shell("stty raw -echo; printf ready; exec head -c 4");
  ASSERT_TRUE(t.wait_for_text(1, "ready")) << t.dump();
  ASSERT_TRUE(t.wait_for_key_wait()) << "head waits in a read";
  EXPECT_TRUE(t.send_read("ab"));
  EXPECT_TRUE(t.wait_for_key_wait()) << "and waits again";
  EXPECT_TRUE(t.running());
  EXPECT_TRUE(t.send_read("cd")) << "the bytes that end it";
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(PtyHarness, ReportsExitCodes) {
  struct Case {
    std::vector<std::string> argv;
    int code;
  };
  const Case cases[] = {
      {{"/bin/sh", "-c", "exit 0"}, 0},
      {{"/bin/sh", "-c", "exit 3"}, 3},
      {{"/bin/sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
      {{"/nonexistent/program"}, 127},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.back());
    Terminal t(c.argv);
    EXPECT_EQ(t.wait_exit(), c.code);
    EXPECT_FALSE(t.running());
    EXPECT_NO_THROW(t.send("late keys"));  // nobody reads them any more
  }
}

TEST(PtyHarness, StopsAndSignalsThePrograms) {
  Terminal t = shell("printf up; exec sleep 30");
  ASSERT_TRUE(t.wait_for_text("up"));
  EXPECT_TRUE(t.running());
  EXPECT_EQ(t.wait_exit(50ms), -1);
  t.signal(SIGINT);
  EXPECT_EQ(t.wait_exit(), 128 + SIGINT);
}

TEST(PtyHarness, PassesEnvironmentAndDirectory) {
  Options o;
  o.cwd = "/usr";
  o.env = {"PTY_HARNESS_A=one", "LANG=C"};
  o.unset_env = {"HOME"};
  Terminal t =
      shell("printf '%s|%s|%s|%s|%s' \"$PTY_HARNESS_A\" \"$LANG\" \"$TERM\" \"${HOME-unset}\" \"$PWD\"", o);
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_EQ(t.output(), "one|C|xterm-256color|unset|/usr");
}

TEST(PtyHarness, ReportsTerminalModes) {
  Terminal t = shell("stty -g; read a; stty raw -echo; printf changed; read b");
  ASSERT_TRUE(t.wait_until([&] { return t.output().find('\n') != std::string::npos; })) << t.dump();
  const std::string before = t.tty_modes();
  EXPECT_EQ(t.output().substr(0, t.output().find('\r')), before);
  t.send("\r");
  ASSERT_TRUE(t.wait_for_text("changed"));
  EXPECT_NE(t.tty_modes(), before);
}

TEST(PtyHarness, ResizesAndSignalsTheProgram) {
  Options o;
  o.rows = 10;
  o.columns = 40;
  Terminal t = shell("trap 'stty size; kill $!; exit 0' WINCH; stty size; sleep 30 & wait", o);
  ASSERT_TRUE(t.wait_for_text(1, "10 40")) << t.dump();
  EXPECT_EQ(t.row_text(1).size(), 40u);
  t.resize(30, 100);
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_NE(t.row_text(2).find("30 100"), std::string::npos) << t.dump();
  EXPECT_EQ(t.rows(), 30);
  EXPECT_EQ(t.row_text(30).size(), 100u);
}

}  // namespace
}  // namespace pty_test
