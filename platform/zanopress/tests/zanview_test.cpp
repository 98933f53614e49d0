// zanview on a real pseudo-terminal, read back cell by cell.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/pty/pty_terminal.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace zanopress_test {
namespace {

using namespace std::chrono_literals;
using pty_test::Terminal;

constexpr int kBlue = 1, kLightGrey = 7, kYellow = 14;

// The CPU time (user + system, in clock ticks) that a process has used so far.
long cpu_ticks(int pid) {
  const std::string content = test_support::read_file("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(content.substr(content.rfind(')') + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state ... cmajflt
  long utime = 0, stime = 0;
  fields >> utime >> stime;
  return utime + stime;
}

// A job of two pages: a centred large title (page rows 0-1), a line of CP437 characters
// (row 2), then "Zeile 3" ... "Zeile 61", one a row; "Zeile 60" and "Zeile 61" open page 2.
std::string two_page_job() {
  std::string job = "$OEM\r\n~>008~\r\n~C~\r\n~G~Titel\r\n~EC~\r\nA~~B \x84\x94\x81 \x01\xdb ~X~\r\n";
  for (int i = 3; i <= 61; ++i) job += "Zeile " + std::to_string(i) + "\r\n";
  return job;
}

TEST(Zanview, PagesThroughTheJobAsItPrintsAndLeavesTheTerminalAsFound) {
  test_support::TempFolder dir;
  dir.write("job.txt", two_page_job());
  std::string modes_before;
  {
    Terminal fresh({"/bin/sleep", "10"});
    modes_before = fresh.tty_modes();
  }
  pty_test::Options options;
  options.cwd = dir.path();
  Terminal t({ZANVIEW_PATH, "job.txt"}, options);
  ASSERT_TRUE(t.wait_for_text(25, "Seite 1 von 2")) << t.dump();
  EXPECT_NE(t.row_text(25).find("job.txt"), std::string::npos) << t.row_text(25);

  // The large title, centred by its double width: "Titel" takes 10 columns of the 72
  // right of the margin, so it starts 31 columns in, at screen column 8 + 31 + 1.
  for (int i = 0; i < 5; ++i) {
    const auto glyph = t.cell(1, 40 + 2 * i);
    EXPECT_EQ(glyph.ch, static_cast<std::uint8_t>("Titel"[i])) << t.dump();
    EXPECT_EQ(glyph.fg, kYellow);
    EXPECT_EQ(glyph.bg, kBlue);
    EXPECT_EQ(t.cell(1, 41 + 2 * i).ch, ' ');
  }
  EXPECT_EQ(t.row_cp437(2), std::string(80, ' ')) << "the large line takes two rows";
  // CP437 characters as their glyphs, a doubled tilde as one, an unknown directive kept.
  EXPECT_EQ(t.row_cp437(3), std::string(8, ' ') + "A~B \x84\x94\x81 \x01\xdb ~X~" + std::string(58, ' '));
  EXPECT_EQ(t.cell(3, 9).fg, kLightGrey);
  EXPECT_EQ(t.cell(3, 9).bg, kBlue);
  EXPECT_EQ(t.row_text(24).substr(8, 8), "Zeile 23");

  struct Step {
    const char* key;
    const char* name;
    std::string row1;  // what row 1 holds from column 9; empty: the title
    const char* status;
  };
  const Step steps[] = {
      {"\x1b[6~", "PgDn", "Zeile 24", "Seite 1 von 2"},
      {"\x1b[6~", "PgDn", "Zeile 36", "Seite 1 von 2"},
      {"\x1b[6~", "PgDn", "Zeile 60", "Seite 2 von 2"},
      {"\x1b[A", "Up", "Zeile 36", "Seite 1 von 2"},
      {"\x1b[B", "Down", "Zeile 60", "Seite 2 von 2"},
      {"\x1b[5~", "PgUp", "Zeile 36", "Seite 1 von 2"},
      {"\x1b[F", "End", "Zeile 60", "Seite 2 von 2"},
      {"\x1b[D", "Left", "", "Seite 1 von 2"},
      {"\x1b[C", "Right", "Zeile 60", "Seite 2 von 2"},
      {"\x1b[H", "Home", "", "Seite 1 von 2"},
      {"←\x1b[6~", "← is a character, not Esc; then PgDn", "Zeile 24", "Seite 1 von 2"},
  };
  for (const Step& step : steps) {
    t.send(step.key);
    EXPECT_TRUE(t.wait_until([&] {
      const bool row1 = step.row1.empty() ? t.cell(1, 40).ch == 'T' : t.row_text(1).substr(8, 8) == step.row1;
      return row1 && t.row_text(25).find(step.status) != std::string::npos;
    })) << step.name
        << "\n"
        << t.dump();
  }

  // Idle, it waits for a key and uses no processor time to speak of.
  const long before = cpu_ticks(t.pid());
  std::this_thread::sleep_for(300ms);
  EXPECT_LE(cpu_ticks(t.pid()) - before, 3);

  t.send("\x1b");
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_EQ(t.tty_modes(), modes_before);
  EXPECT_FALSE(t.alternate_screen_used());
  EXPECT_TRUE(t.cursor().visible);
}

// "Zeile 1" ... "Zeile n", one a row: 60 to a page.
std::string numbered_lines(int n) {
  std::string job = "$OEM\r\n";
  for (int i = 1; i <= n; ++i) job += "Zeile " + std::to_string(i) + "\r\n";
  return job;
}

// The view takes the terminal's height, from the 24 rows of most terminals' default up:
// the page in every row but the last, the status line in the last. A lower terminal is told how many rows are
// needed; a resize lays it out anew.
TEST(Zanview, LaysItselfOutOnTheTerminalsHeight) {
  test_support::TempFolder dir;
  dir.write("job.txt", numbered_lines(100));
  const auto status_on = [](const Terminal& t, int row) {
    return t.row_text(row).find("Seite 1 von 2") != std::string::npos;
  };
  for (const int rows : {24, 40}) {
    SCOPED_TRACE(rows);
    pty_test::Options options;
    options.cwd = dir.path();
    options.rows = rows;
    Terminal t({ZANVIEW_PATH, "job.txt"}, options);
    ASSERT_TRUE(t.wait_until([&] { return status_on(t, rows); })) << t.dump();
    EXPECT_TRUE(t.row_text(rows - 1).starts_with("Zeile " + std::to_string(rows - 1) + " ")) << t.dump();
    // PgDn by the rows shown, no further than the page's last row at the bottom.
    const std::string top = "Zeile " + std::to_string(std::min(rows, 60 - (rows - 1) + 1)) + " ";
    t.send("\x1b[6~");
    EXPECT_TRUE(t.wait_until([&] { return t.row_text(1).starts_with(top); })) << t.dump();
  }

  pty_test::Options options;
  options.cwd = dir.path();
  options.rows = 30;
  Terminal t({ZANVIEW_PATH, "job.txt"}, options);
  ASSERT_TRUE(t.wait_until([&] { return status_on(t, 30); })) << t.dump();
  t.resize(24, 80);
  EXPECT_TRUE(t.wait_until([&] { return status_on(t, 24) && t.row_text(23).starts_with("Zeile 23 "); }))
      << t.dump();
  t.resize(20, 80);
  EXPECT_TRUE(t.wait_for_text(20, "Dieses Programm braucht 80 x 24 Zeichen")) << t.dump();
  t.resize(26, 80);
  EXPECT_TRUE(t.wait_until([&] { return status_on(t, 26) && t.row_text(25).starts_with("Zeile 25 "); }))
      << t.dump();
  t.send("q");
  EXPECT_EQ(t.wait_exit(), 0);
}

// Page 1 stands before the pages are counted: its status first says "Seite 1" alone, and
// "von m" once they are. Keys work meanwhile, also those that need pages not yet counted.
TEST(Zanview, ShowsPageOneBeforeThePagesAreCounted) {
  test_support::TempFolder dir;
  dir.write("job.txt", numbered_lines(60 * 300));
  pty_test::Options options;
  options.cwd = dir.path();
  Terminal t({ZANVIEW_PATH, "job.txt"}, options);
  ASSERT_TRUE(t.wait_for_text(25, "Seite 1")) << t.dump();
  t.send("\x1b[F");
  EXPECT_TRUE(t.wait_until([&] {
    return t.row_text(25).find("Seite 300 von 300") != std::string::npos &&
           t.row_text(24).starts_with("Zeile 18000 ");
  })) << t.dump();
  // The first status that went out had no count yet: blanks up to the keys.
  const std::string& out = t.output();
  const std::size_t first = out.find("Seite 1");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(out.substr(first, 14), "Seite 1   Bild") << out.substr(first, 40);
  t.send("\x1b[H\x1b[C");
  EXPECT_TRUE(t.wait_until([&] { return t.row_text(25).find("Seite 2 von 300") != std::string::npos; }))
      << t.dump();
  t.send("q");
  EXPECT_EQ(t.wait_exit(), 0);
}

// End shows the job's last line in the screen's last page row, as a pager shows the end of
// a file; q and Q leave as Esc does.
TEST(Zanview, EndShowsTheEndOfTheJobAndQLeaves) {
  test_support::TempFolder dir;
  // "Zeile 1" ... "Zeile 60" fill page 1; page 2 holds "Zeile 61" ... "Zeile 100" in its
  // rows 0-39.
  dir.write("job.txt", numbered_lines(100));
  for (const char* quit : {"q", "Q"}) {
    SCOPED_TRACE(quit);
    pty_test::Options options;
    options.cwd = dir.path();
    Terminal t({ZANVIEW_PATH, "job.txt"}, options);
    ASSERT_TRUE(t.wait_for_text(25, "Seite 1 von 2")) << t.dump();
    t.send("\x1b[F");
    EXPECT_TRUE(t.wait_until([&] {
      return t.row_text(24).starts_with("Zeile 100 ") && t.row_text(1).starts_with("Zeile 77 ") &&
             t.row_text(25).find("Seite 2 von 2") != std::string::npos;
    })) << t.dump();
    t.send(quit);
    EXPECT_EQ(t.wait_exit(), 0) << t.dump();
  }
}

// On a terminal an error stays until a key, which zanview takes: verlino would draw its
// menu over the line at once.
TEST(Zanview, AnErrorIsOneGermanLineInUtf8HeldUntilAKey) {
  test_support::TempFolder dir;
  ASSERT_EQ(mkfifo(dir.file("text3.tmp").c_str(), 0600), 0);
  struct Case {
    const char* file;
    std::string line;
  };
  const Case cases[] = {
      {"M\xc3\xa4rz.txt", "zanview: Datei M\xc3\xa4rz.txt nicht gefunden."},
      {"text3.tmp", "zanview: text3.tmp ist keine gew\xc3\xb6hnliche Datei."},  // a FIFO: no hang
  };
  for (const Case& c : cases) {
    pty_test::Options options;
    options.cwd = dir.path();
    Terminal t({ZANVIEW_PATH, c.file}, options);
    ASSERT_TRUE(t.wait_for_text(2, "Weiter mit beliebiger Taste")) << c.file << "\n" << t.dump();
    EXPECT_TRUE(t.row_text(1).starts_with(c.line + " ")) << t.dump();
    EXPECT_EQ(t.wait_exit(300ms), -1) << "the line is held";
    t.send("x");
    EXPECT_EQ(t.wait_exit(), 1);
  }
}

TEST(Zanview, ErrorsAreOneGermanLineAndAnExitCode) {
  test_support::TempFolder dir;
  dir.write("job.txt", "$OEM\r\nHallo\r\n");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;  // CP437 with CR LF: standard error is a pipe here
  };
  const Case cases[] = {
      {{}, 2, "zanview: Aufruf: zanview DATEI\r\n"},
      {{"fehlt.txt"}, 1, "zanview: Datei fehlt.txt nicht gefunden.\r\n"},
      {{"/dev/null"}, 1, "zanview: /dev/null ist keine gew\x94hnliche Datei.\r\n"},
      {{"job.txt"}, 1, "zanview: Die Vorschau braucht ein Terminal.\r\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {ZANVIEW_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const test_support::Outcome r = test_support::run_program({.argv = argv, .cwd = dir.path()});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

// A job of one line of 70 MB: paged through to its end in little memory, the line read in
// pieces as it is shown, never held whole.
TEST(Zanview, AHugeLineTakesLittleMemory) {
  test_support::TempFolder dir;
  {
    std::ofstream job(dir.file("riesig.txt"), std::ios::binary);
    std::string words;
    for (int i = 0; i < 1 << 16; ++i) words += "wort ";
    for (int i = 0; i < 220; ++i) job << words;  // 72 089 600 characters
    job << "\r\nSchlusszeile\r\n";
  }
  pty_test::Options options;
  options.cwd = dir.path();
  Terminal t({ZANVIEW_PATH, "riesig.txt"}, options);
  ASSERT_TRUE(t.wait_for_text(25, "Seite 1 von", 30s)) << t.dump();
  t.send("\x1b[F");  // End: the job's last line
  ASSERT_TRUE(t.wait_for_text("Schlusszeile", 60s)) << t.dump();
  // The high-water mark of the viewer's memory, as the kernel counts it, while it runs.
  std::ifstream status("/proc/" + std::to_string(t.pid()) + "/status");
  long peak_kilobytes = -1;
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) peak_kilobytes = std::stol(line.substr(6));
  ASSERT_GT(peak_kilobytes, 0);
  // The sanitizers keep freed memory in quarantine and shadow what is used: the bound is
  // that of the program as it ships.
  if (!ZANVIEW_SANITIZED) {
    EXPECT_LE(peak_kilobytes, 64 * 1024);
  }
  t.send("\x1b");
  EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace
}  // namespace zanopress_test
