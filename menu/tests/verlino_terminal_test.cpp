// verlino on terminals as Linux users have them: one that never answers a query, keys held
// down or typed while a child runs, a locale whose character set is not UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "menu/tests/verlino_session.h"
#include "platform/cp437/cp437.h"
#include "tests/support/temp_folder.h"

namespace {

using menu_test::VerlinoSession;
using namespace std::chrono_literals;

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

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

// No printer is reachable: the real zanprint writes PDFs into the working folder.
void without_printer(pty_test::Options& o, const std::filesystem::path& home) {
  o.env.push_back("CUPS_SERVER=" + (home / "none.sock").string());
  o.env.push_back("CUPS_SERVERROOT=" + home.string());
  o.env.push_back("HOME=" + home.string());
}

std::vector<std::string> pdfs_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".pdf") names.push_back(entry.path().filename().string());
  return names;
}

// Enter held down on the menu: the first Enter prints, its repeats (read along with it, or
// coming while zanprint works and holds its result line) print nothing more.
TEST(VerlinoTerminal, AHeldEnterPrintsOnce) {
  struct Case {
    const char* what;
    int writes;        // Enters sent 40 ms apart, as a terminal's auto-repeat
    const char* each;  // the bytes of each write
  };
  const Case cases[] = {
      {"Enter every 40 ms for 1.5 s", 38, "\r"},
      {"five Enters in one write", 1, "\r\r\r\r\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempFolder home;
    VerlinoSession session({}, {}, [&](pty_test::Options& o) { without_printer(o, home.path()); });
    auto& terminal = session.terminal();
    session.use_real("zanprint");
    ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
    // verlino asks where the cursor is after each child: one more question, the print is over.
    const std::size_t asked = count(terminal.output(), "\x1b[6n");
    for (int i = 0; i < c.writes; ++i) {
      terminal.send(c.each);
      std::this_thread::sleep_for(40ms);
    }
    // The line naming the PDF stays until a key pressed after it stands: one more key, if
    // the repeats did not come after it.
    const auto prompt = [&] {
      for (int row = 1; row <= terminal.rows(); ++row)
        if (terminal.row_text(row).starts_with("Weiter mit beliebiger Taste")) return true;
      return false;
    };
    const auto printed = [&] { return count(terminal.output(), "\x1b[6n") > asked && session.menu_shown(); };
    ASSERT_TRUE(terminal.wait_until([&] { return prompt() || printed(); }, 20s)) << terminal.dump();
    if (prompt()) terminal.send("x");
    ASSERT_TRUE(terminal.wait_until(printed, 20s)) << terminal.dump();
    ASSERT_TRUE(terminal.wait_for_key_wait()) << terminal.dump();
    terminal.send("\x1b");
    EXPECT_EQ(terminal.wait_exit(20s), 0) << terminal.dump();
    EXPECT_EQ(pdfs_in(session.work()), std::vector<std::string>{"text3.pdf"});
  }
}

// Keys typed while the listing of a large folder is built reach the menu afterwards as the
// keys they were (Enter as Enter, though the terminal's own modes made it a line feed), once
// each, and act on the new job.
TEST(VerlinoTerminal, KeysTypedWhileTheListingIsBuiltActOnTheNewJob) {
  struct Case {
    const char* what;
    const char* key;
    const char* log;
  };
  const Case cases[] = {
      {"Enter prints the new job", "\r", "zanprint text3.tmp\n"},
      {"3 previews it", "3", "zanview text3.tmp\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VerlinoSession session({}, [](const std::filesystem::path& work) {
      std::filesystem::create_directory(work / "gross");
      for (int i = 0; i < 100'000; ++i) std::ofstream(work / "gross" / ("f" + std::to_string(i)));
    });
    auto& terminal = session.terminal();
    ASSERT_TRUE(session.menu_waiting(30s)) << terminal.dump();
    terminal.send("1");
    ASSERT_TRUE(terminal.wait_until([&] {
      const auto cursor = terminal.cursor();
      return cursor.row == 18 && cursor.column == 24 && cursor.visible;
    })) << terminal.dump();
    terminal.send("gross\r");
    // The interpreter has the listing command: the listing is being built.
    ASSERT_TRUE(terminal.wait_until([&] { return session.commands().find("gross") != std::string::npos; }))
        << terminal.dump();
    terminal.send(c.key);
    ASSERT_TRUE(terminal.wait_until([&] { return session.log() == c.log; }, 60s)) << terminal.dump();
    ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
    EXPECT_NE(terminal.row_text(6).find("gross"), std::string::npos) << terminal.dump();
    EXPECT_GT(session.file_lines("text3.tmp").size(), 100'000u) << "the new job, listed whole";
    terminal.send("\x1b");
    EXPECT_EQ(terminal.wait_exit(20s), 0) << terminal.dump();
    EXPECT_EQ(session.log(), c.log) << "once";
  }
}

// Under a locale whose character set is not UTF-8, the screen comes in that set: under C
// (ASCII) no byte from 0x80 up reaches the terminal, the lines are drawn by its
// line-drawing set, and what ASCII lacks is "?", each in its own cell. Under C.UTF-8, or with
// VERLINO_CHARSET=UTF-8 under C, the glyphs come in UTF-8, as always.
TEST(VerlinoTerminal, TheScreenInTheLocalesCharacterSet) {
  struct Case {
    const char* what;
    std::vector<std::string> env;
    bool utf8;
  };
  const Case cases[] = {
      {"LC_ALL=C", {"LC_ALL=C"}, false},
      {"LANG=C", {"LANG=C"}, false},
      {"LC_ALL=C.UTF-8", {"LC_ALL=C.UTF-8"}, true},
      {"VERLINO_CHARSET=UTF-8 under C", {"LC_ALL=C", "VERLINO_CHARSET=UTF-8"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VerlinoSession session(
        {}, {}, [&](pty_test::Options& o) { o.env.insert(o.env.end(), c.env.begin(), c.env.end()); });
    auto& terminal = session.terminal();
    ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
    const std::string& out = terminal.output();
    if (c.utf8) {
      EXPECT_NE(out.find("═"), std::string::npos);
      EXPECT_EQ(out.find("\x1b(0"), std::string::npos);
      EXPECT_EQ(terminal.row_text(19), repeat("═", 80));
      EXPECT_TRUE(terminal.row_text(1).starts_with("           Verlino - Demo für ZANOPRESS"))
          << terminal.dump();
    } else {
      EXPECT_EQ(
          std::count_if(out.begin(), out.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; }),
          0);
      // The double line as the line-drawing set draws it, a single one.
      EXPECT_EQ(terminal.row_text(19), repeat("─", 80)) << terminal.dump();
      EXPECT_TRUE(terminal.row_text(4).starts_with("        " + repeat("─", 58) + "-")) << terminal.dump();
      EXPECT_TRUE(terminal.row_text(1).starts_with("           Verlino - Demo f?r ZANOPRESS"))
          << terminal.dump();
      EXPECT_TRUE(terminal.row_text(14).starts_with(
          "   W?hle die gew?nschte Funktion (1), (2), (3), (Eingabe) oder (Esc)"))
          << terminal.dump();
    }
    terminal.send("\x1b");
    EXPECT_EQ(terminal.wait_exit(20s), 0) << terminal.dump();
  }
}

// A terminal in ISO-8859-1 sends an umlaut as its byte there: the path typed is the path meant.
TEST(VerlinoTerminal, KeysTypedInTheTerminalsCharacterSet) {
  VerlinoSession session({}, {}, [](pty_test::Options& o) { o.env.push_back("VERLINO_CHARSET=ISO-8859-1"); });
  auto& terminal = session.terminal();
  ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
  terminal.send("1");
  ASSERT_TRUE(terminal.wait_until([&] {
    const auto cursor = terminal.cursor();
    return cursor.row == 18 && cursor.column == 24 && cursor.visible;
  })) << terminal.dump();
  terminal.send(
      "Gr\xFC\xDF"
      "e\r");  // Grüße
  const std::string path = cp437::from_utf8("Grüße");
  ASSERT_TRUE(terminal.wait_until([&] { return session.commands().find(path) != std::string::npos; }))
      << session.commands();
  ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
  EXPECT_NE(test_support::read_file(session.work() / "text1.tmp").find(path), std::string::npos);
  terminal.send("\x1b");
  EXPECT_EQ(terminal.wait_exit(20s), 0) << terminal.dump();
}

}  // namespace
