// The PC screen and keyboard on a real pseudo-terminal, read back cell by cell.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

#include "tests/pty/pty_terminal.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using pty_test::Options;
using pty_test::Terminal;
using test_support::TempFolder;

const std::string kProgram = PC_PROBE;

Options in_dir(const TempFolder& dir, std::vector<std::string> env = {}) {
  Options o;
  o.cwd = dir.path().string();
  o.env = std::move(env);
  return o;
}

Options sized(int rows, int columns) {
  Options o;
  o.rows = rows;
  o.columns = columns;
  return o;
}

Terminal program(std::vector<std::string> args, Options options = {}) {
  args.insert(args.begin(), kProgram);
  return Terminal(std::move(args), std::move(options));
}

TEST(PcTerminal, CellsShowWithTheirColoursAndGlyphs) {
  for (const char* colorterm : {"", "truecolor"}) {
    SCOPED_TRACE(colorterm);
    Options o;
    if (*colorterm)
      o.env.push_back(std::string("COLORTERM=") + colorterm);
    else
      o.unset_env.push_back("COLORTERM");
    Terminal t = program({"draw"}, o);
    ASSERT_TRUE(t.wait_for_text(25, "Ende unten")) << t.dump();
    t.settle();
    EXPECT_EQ(t.row_text(1).substr(0, 16), "Hallo Welt blink");
    struct Expect {
      int column, fg, bg;
      bool blink;
    };
    for (const Expect& e : {Expect{1, 14, 1, false}, Expect{6, 15, 1, false}, Expect{7, 15, 4, false},
                            Expect{12, 14, 0, true}, Expect{17, 15, 1, false}}) {
      const pty_test::Cell c = t.cell(1, e.column);
      EXPECT_EQ(c.fg, e.fg) << e.column;
      EXPECT_EQ(c.bg, e.bg) << e.column;
      EXPECT_EQ(c.blink, e.blink) << e.column;
    }
    for (int c = 0; c < 16; ++c) EXPECT_EQ(t.cell(6, 1 + c).fg, c);
    // All 256 bytes as their glyphs; byte 0 shows as a blank.
    const std::string all = t.row_cp437(2) + t.row_cp437(3) + t.row_cp437(4) + t.row_cp437(5).substr(0, 16);
    for (int b = 1; b < 256; ++b) EXPECT_EQ(static_cast<unsigned char>(all[static_cast<std::size_t>(b)]), b);
    EXPECT_EQ(all[0], ' ');
    EXPECT_EQ(t.cell(25, 80).ch, 'n');
    EXPECT_EQ(t.cell(25, 80).bg, 3);
    EXPECT_EQ(t.row_text(24), std::string(80, ' '));  // the bottom-right cell did not scroll the screen
    EXPECT_EQ(t.cursor().row, 5);
    EXPECT_EQ(t.cursor().column, 10);
    EXPECT_TRUE(t.cursor().visible);

    t.send("\x1bOP");
    EXPECT_TRUE(t.wait_for_text(10, "key 0 59")) << t.dump();
    t.send("\xC3\xA4");
    EXPECT_TRUE(t.wait_for_text(10, "key 132 0")) << t.dump();
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_FALSE(t.alternate_screen_used());
    EXPECT_TRUE(t.cursor().visible);
    EXPECT_EQ(t.row_text(1).substr(0, 5), "Hallo");  // the screen stays
  }
}

// Each signal that ends the program, sent by another process or by the kernel (an interval
// timer's SIGALRM comes with si_code SI_KERNEL, as an alarm() carried across exec or a CPU
// limit's SIGXCPU does), ends it with the terminal restored and the program's cleanup done.
TEST(PcTerminal, ModesAreRestoredAtTheEndAndAfterSignals) {
  struct Case {
    int signo;
    bool from_kernel;
  };
  const Case cases[] = {{0, false},       {SIGTERM, false},      {SIGHUP, false},  {SIGINT, false},
                        {SIGQUIT, false}, {SIGUSR1, false},      {SIGUSR2, false}, {SIGALRM, false},
                        {SIGPROF, false}, {SIGRTMIN + 3, false}, {SIGALRM, true}};
  for (const Case& c : cases) {
    const int signo = c.signo;
    SCOPED_TRACE(std::to_string(signo) + (c.from_kernel ? " from the kernel" : ""));
    TempFolder dir;
    dir.write("cleanup-mark");
    Terminal t(
        {"/bin/sh", "-c", "ulimit -c 0; stty -g > before; \"$0\" draw $1; echo $? > status; stty -g > after",
         kProgram, c.from_kernel ? "300" : ""},
        in_dir(dir));
    ASSERT_TRUE(t.wait_for_text(25, "Ende unten")) << t.dump();
    if (signo == 0) {
      t.send("q");
    } else if (!c.from_kernel) {
      const std::string row = t.row_text(7);
      ASSERT_EQ(row.rfind("pid ", 0), 0u) << t.dump();
      ASSERT_EQ(kill(std::stoi(row.substr(4)), signo), 0);
    }
    ASSERT_TRUE(t.wait_until([&] { return !dir.read("after").empty(); })) << t.dump();
    EXPECT_EQ(dir.read("status"), std::to_string(signo == 0 ? 0 : 128 + signo) + "\n");
    EXPECT_EQ(dir.read("after"), dir.read("before"));
    EXPECT_FALSE(dir.read("before").empty());
    EXPECT_EQ(std::filesystem::exists(dir.file("cleanup-mark")), signo == 0);
    t.settle();
    EXPECT_TRUE(t.cursor().visible) << t.dump();
    // The keypad was in application mode while the program ran, and is numeric again.
    const std::string& out = t.output();
    const auto on = out.rfind("\x1b="), off = out.rfind("\x1b>");
    ASSERT_NE(on, std::string::npos);
    EXPECT_NE(off, std::string::npos);
    EXPECT_GT(off, on);
  }
}

// A file size limit is a full disk to a program that holds the terminal: the write that
// passes it fails (EFBIG), and SIGXFSZ ends nothing.
TEST(PcTerminal, AFileSizeLimitFailsTheWriteInsteadOfEndingTheProgram) {
  TempFolder dir;
  Terminal t({"/bin/sh", "-c", "ulimit -f 1; exec \"$0\" big 100000", kProgram}, in_dir(dir));
  ASSERT_TRUE(t.wait_for_text(1, "errno " + std::to_string(EFBIG))) << t.dump();
  t.send("q");
  EXPECT_EQ(t.wait_exit(), 0) << t.dump();
}

int shown_pid(const Terminal& t) {
  const std::string row = t.row_text(7);
  return row.rfind("pid ", 0) == 0 ? std::stoi(row.substr(4)) : -1;
}

// SIGTSTP from outside, and `fg`: the terminal as found while the program is stopped, and
// raw mode again with every cell repainted when it goes on. After SIGSTOP, which cannot be
// caught, going on takes raw mode again too. The shell runs the program as a job of its
// own (set -m), as a user's shell does; when it stops, the shell records the modes, sets its
// own, and brings the program back with fg.
TEST(PcTerminal, StopAndContinueHandTheTerminalBackAndTakeItAgain) {
  for (int stop : {SIGTSTP, SIGSTOP}) {
    SCOPED_TRACE(stop);
    TempFolder dir;
    Terminal t({"/bin/bash", "-c",
                "set -m; stty -g > before; \"$0\" draw; stty -g > stopped; stty sane; fg; echo $? > status",
                kProgram},
               in_dir(dir));
    ASSERT_TRUE(t.wait_for_text(25, "Ende unten")) << t.dump();
    const int pid = shown_pid(t);
    ASSERT_GT(pid, 0) << t.dump();
    const std::string raw = t.tty_modes();
    ASSERT_NE(raw + "\n", dir.read("before"));
    const std::size_t before_stop = t.output().size();
    ASSERT_EQ(kill(pid, stop), 0);
    ASSERT_TRUE(t.wait_until([&] { return !dir.read("stopped").empty(); })) << t.dump();
    if (stop == SIGTSTP) {
      EXPECT_EQ(dir.read("stopped"), dir.read("before"));
      // Written before the program stopped; the shell's file can come before it is read.
      EXPECT_TRUE(t.wait_until([&] {
        return t.output().find("\x1b[?25h", before_stop) != std::string::npos;
      })) << "the cursor is shown";
    }
    // Back from fg: raw mode, and every cell again, the program's first row with them.
    EXPECT_TRUE(t.wait_until([&] { return t.tty_modes() == raw; })) << t.tty_modes() << " / " << raw;
    EXPECT_TRUE(t.wait_until([&] { return t.output().find("Hallo", before_stop) != std::string::npos; }))
        << t.dump();
    EXPECT_TRUE(t.wait_for_text(25, "Ende unten")) << t.dump();
    // A key arrives as a key at once, not as a line.
    t.send("\x1b[B");
    EXPECT_TRUE(t.wait_for_text(10, "key 0 80")) << t.dump();
    t.send("q");
    EXPECT_TRUE(t.wait_until([&] { return !dir.read("status").empty(); })) << t.dump();
    EXPECT_EQ(dir.read("status"), "0\n");
  }
}

TEST(PcTerminal, SmallTerminalSaysWhatItNeedsAndAResizeRepaints) {
  Terminal t = program({"draw"}, sized(20, 60));
  ASSERT_TRUE(t.wait_for_text(20, "Dieses Programm braucht 80 x 25 Zeichen")) << t.dump();
  t.settle();
  EXPECT_EQ(t.row_text(1).substr(0, 10), "Hallo Welt");
  EXPECT_EQ(t.cell(19, 1).bg, 1);
  t.resize(25, 80);
  ASSERT_TRUE(t.wait_for_text(25, "Ende unten")) << t.dump();
  EXPECT_EQ(t.row_text(20).find("Dieses"), std::string::npos) << t.dump();
  EXPECT_EQ(t.cell(20, 1).bg, 1);
  EXPECT_EQ(t.cursor().row, 5);
  t.send("q");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(PcTerminal, CursorPositionAtStartAndTypeAheadMeanwhile) {
  {
    Terminal t({"/bin/sh", "-c", "printf 'a\\nb\\nc\\n   '; exec \"$0\" start", kProgram});
    ASSERT_TRUE(t.wait_for_text(1, "start 4,4")) << t.dump();
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
  }
  {
    // No answer to the query: row 1, column 1, and a key typed meanwhile is kept.
    Options silent;
    silent.answer_cursor_queries = false;
    Terminal t = program({"start"}, silent);
    t.send("x");
    ASSERT_TRUE(t.wait_for_text(1, "start 1,1")) << t.dump();
    EXPECT_TRUE(t.wait_for_text(2, "key 120 45")) << t.dump();
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
  }
}

TEST(PcTerminal, WhatTheShellLeftStaysAroundTheProgramsCells) {
  for (const auto& [rows, columns] : {std::pair{25, 80}, std::pair{30, 100}}) {
    SCOPED_TRACE(columns);
    // On the larger terminal also beside and below the PC's screen.
    const std::string outside = columns > 80 ? "\\033[28;1Hbelow\\033[2;90Hbeside" : "";
    Terminal t({"/bin/sh", "-c", "printf 'one\\ntwo\\nthree" + outside + "'; exec \"$0\" cells", kProgram},
               sized(rows, columns));
    ASSERT_TRUE(t.wait_for_text(2, "tXY")) << t.dump();
    auto expect_shell_lines = [&] {
      t.settle();
      EXPECT_EQ(t.row_text(1).substr(0, 4), "one ") << t.dump();
      EXPECT_EQ(t.row_text(2).substr(0, 4), "tXY ") << t.dump();
      EXPECT_EQ(t.row_text(3).substr(0, 6), "three ") << t.dump();
      if (columns > 80) {
        EXPECT_EQ(t.row_text(2).substr(89, 6), "beside") << t.dump();
        EXPECT_EQ(t.row_text(28).substr(0, 5), "below") << t.dump();
      }
      EXPECT_EQ(t.cell(2, 2).fg, 14);
      EXPECT_EQ(t.cell(1, 1).fg, -1);  // the shell's colours
    };
    expect_shell_lines();
    // A resize repaints: the program's cells, and only those.
    t.resize(rows, columns + 2);
    expect_shell_lines();
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
  }
}

TEST(PcTerminal, AScrollOverTheShellsLinesMovesThemOnTheTerminal) {
  struct Case {
    const char* top;
    const char* bottom;
    std::vector<std::pair<int, std::string>> rows;  // row, its text without trailing blanks
  };
  const Case cases[] = {
      // The console's start with the cursor on the last row: rows 1 to 24 move, row 25 stays.
      {"1", "24", {{1, "two"}, {2, "three    X"}, {3, ""}, {24, ""}, {25, "lastY"}}},
      {"1", "25", {{1, "two"}, {2, "three    X"}, {3, ""}, {24, "last"}, {25, "    Y"}}},
      {"3", "24", {{1, "one"}, {2, "two"}, {3, ""}, {25, "lastY"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.top) + "-" + c.bottom);
    Terminal t({"/bin/sh", "-c",
                "printf 'one\\ntwo\\nthree\\n\\033[25;1Hlast'; exec \"$0\" scroll \"$1\" \"$2\"", kProgram,
                c.top, c.bottom});
    ASSERT_TRUE(t.wait_for_text(25, "Y")) << t.dump();
    t.settle();
    for (const auto& [row, expected] : c.rows) {
      std::string shown = t.row_text(row);
      shown.erase(shown.find_last_not_of(' ') + 1);
      EXPECT_EQ(shown, expected) << "row " << row << "\n" << t.dump();
    }
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
  }
}

TEST(PcTerminal, TimedWaitEndsOnAKeyAndLeavesItForTheNextReader) {
  {
    Terminal t = program({"wait", "10000", "read"});
    ASSERT_TRUE(t.wait_for_text(1, "waiting")) << t.dump();
    t.send("x");
    ASSERT_TRUE(t.wait_for_text(1, "down")) << t.dump();
    EXPECT_TRUE(t.wait_for_text(2, "next 120 45")) << t.dump();
    EXPECT_EQ(t.wait_exit(), 0);
  }
  struct TypeAhead {
    std::vector<std::string>
        typed;  // sent one after the other, each once the program shows it read the one before
    const char* next;
    bool kitty;
  };
  for (const TypeAhead& c :
       {TypeAhead{{"ab"}, "next 98 48", false}, TypeAhead{{"a\x1b"}, "next 27 1", false},
        TypeAhead{{"a", "b"}, "next 98 48", false}, TypeAhead{{"ab"}, "next 98 48", true},
        TypeAhead{{"a", "b"}, "next 98 48", true}}) {
    // A key typed before the wait, read along with the one before it or still at the
    // terminal, is no key going down: the wait lasts its time, and the key stays for the next
    // poll.
    SCOPED_TRACE(testing::PrintToString(c.typed) + (c.kitty ? " kitty" : ""));
    Terminal t = program({"wait", "800", "read", "first"});
    if (c.kitty) t.send("\x1b[?0u");  // the protocol's answer, ahead of the terminal's other answers
    ASSERT_TRUE(t.wait_for_text(4, "first?")) << t.dump();
    EXPECT_EQ(t.output().find("\x1b[>1u") != std::string::npos, c.kitty);
    t.send(c.typed[0]);
    ASSERT_TRUE(t.wait_for_text(4, "first 97 30")) << t.dump();
    if (c.typed.size() > 1) t.send(c.typed[1]);
    EXPECT_TRUE(t.wait_for_text(1, "timeout")) << t.dump();
    EXPECT_TRUE(t.wait_for_text(2, c.next)) << t.dump();
    EXPECT_EQ(t.wait_exit(), 0);
  }
  {
    Terminal t = program({"wait", "100"});
    EXPECT_TRUE(t.wait_for_text(1, "timeout")) << t.dump();
    EXPECT_EQ(t.wait_exit(), 0);
  }
  {
    // After the end the key is the shell's.
    Terminal t({"/bin/sh", "-c", "\"$0\" wait 0; printf '\\033[5;1H'; head -c 1 | od -An -c", kProgram});
    ASSERT_TRUE(t.wait_for_text(1, "waiting")) << t.dump();
    t.send("z");
    ASSERT_TRUE(t.wait_for_text(1, "down")) << t.dump();
    t.send("\r");
    // od shows it on row 5, or on row 6 when the echo of the line end came after the move.
    EXPECT_TRUE(t.wait_for_text("   z")) << t.dump();
    EXPECT_EQ(t.wait_exit(), 0);
  }
}

TEST(PcTerminal, KittyProtocolWhereTheTerminalAnswersForIt) {
  struct Case {
    const char* press;  // during the timed wait
    const char* then;   // afterwards, for the next poll
    const char* next;
  };
  for (const Case& c : {Case{"\x1b[57441;2u", "\x1b[27u", "next 27 1"},  // left Shift, then Esc
                        Case{"\x1b[120;1;120u", "", "next 120 45"}}) {   // x, kept for the next poll
    SCOPED_TRACE(c.press);
    Terminal t = program({"wait", "10000", "read"});
    t.send("\x1b[?0u");  // the protocol's answer, ahead of the terminal's other answers
    ASSERT_TRUE(t.wait_until([&] { return t.output().find("\x1b[>27u") != std::string::npos; })) << t.dump();
    EXPECT_NE(t.output().find("\x1b[>1u"), std::string::npos);
    t.send(c.press);
    ASSERT_TRUE(t.wait_for_text(1, "down")) << t.dump();
    t.send(c.then);
    EXPECT_TRUE(t.wait_for_text(2, c.next)) << t.dump();
    EXPECT_EQ(t.wait_exit(), 0);
    // Every mode pushed is popped again.
    auto count = [&](std::string_view what) {
      int n = 0;
      for (auto at = t.output().find(what); at != std::string::npos; at = t.output().find(what, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count("\x1b[>"), 2);
    EXPECT_EQ(count("\x1b[<u"), 2);
  }
}

TEST(PcTerminal, LoneEscIsEscAfterTheDelay) {
  Terminal t = program({"draw"});
  ASSERT_TRUE(t.wait_for_text(25, "Ende unten")) << t.dump();
  t.send("\x1b");
  EXPECT_TRUE(t.wait_for_text(10, "key 27 1")) << t.dump();
  t.send("\x1bx");
  EXPECT_TRUE(t.wait_for_text(10, "key 0 45")) << t.dump();
  t.send("q");
  EXPECT_EQ(t.wait_exit(), 0);

  // A longer delay, set in the environment, waits for a sequence sent in two parts.
  Options slow;
  slow.env.push_back("VERLINO_ESC_DELAY_MS=2000");
  Terminal u = program({"draw"}, slow);
  ASSERT_TRUE(u.wait_for_text(25, "Ende unten")) << u.dump();
  u.send("\x1b");
  u.settle(100ms);
  u.send("[B");
  EXPECT_TRUE(u.wait_for_text(10, "key 0 80")) << u.dump();
  u.send("q");
  EXPECT_EQ(u.wait_exit(), 0);
}

TEST(PcTerminal, TeletypeOutputWritesGlyphsInTheCellsColoursAndScrolls) {
  Terminal t = program({"report"});
  ASSERT_EQ(t.wait_exit(), 0);
  t.settle();
  EXPECT_EQ(t.row_text(24).substr(0, 16), "Laufzeitfehler 5") << t.dump();
  EXPECT_EQ(t.cell(24, 1).bg, 1);
  EXPECT_EQ(t.cell(24, 1).fg, 15);
  EXPECT_EQ(t.row_cp437(25).substr(0, 3), "\x01\x7f ");
  EXPECT_EQ(t.row_text(1).substr(0, 5), std::string(5, ' '));  // "erste Zeile" scrolled off
  EXPECT_NE(t.output().find('\a'), std::string::npos);
}

TEST(PcTerminal, StepsAsideForAChildAndTakesBack) {
  TempFolder dir;
  Terminal t({"/bin/sh", "-c", "stty -g > before; exec \"$0\" child", kProgram},
             in_dir(dir, {"PC_TEST_CHILD=stty -g > during; printf 'Kind'"}));
  ASSERT_TRUE(t.wait_for_text(2, "back 3,5")) << t.dump();
  t.settle();
  EXPECT_EQ(dir.read("during"), dir.read("before"));
  EXPECT_EQ(t.row_text(1).substr(0, 12), "vor dem Kind");  // repainted
  EXPECT_EQ(t.row_text(3).substr(0, 4), "    ");
  t.send("\x1b[B");
  EXPECT_TRUE(t.wait_for_text(4, "key 0 80")) << t.dump();
  t.send("q");
  EXPECT_EQ(t.wait_exit(), 0);

  // No answer to the position query: column 1 of the row below the program's cursor.
  Options silent = in_dir(dir, {"PC_TEST_CHILD=printf 'Kind'"});
  silent.answer_cursor_queries = false;
  Terminal u({kProgram, "child"}, silent);
  ASSERT_TRUE(u.wait_for_text(2, "back 2,1")) << u.dump();
  u.send("q");
  EXPECT_EQ(u.wait_exit(), 0);
}

}  // namespace
