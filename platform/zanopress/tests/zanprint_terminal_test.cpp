// zanprint on a real pseudo-terminal, on its own and started from verlino's menu: its
// progress, and its last line held until a key (or, after a printed job, 3 s) so that it is
// seen before the menu returns.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/pty/pty_terminal.h"
#include "tests/support/temp_folder.h"

namespace zanopress_test {
namespace {

using namespace std::chrono_literals;
using pty_test::Terminal;

constexpr char kPrompt[] = "Weiter mit beliebiger Taste";
constexpr int kBlue = 1;

// The row of the screen that holds `utf8`, or 0.
int row_with(const Terminal& t, const std::string& utf8) {
  for (int row = 1; row <= t.rows(); ++row)
    if (t.row_text(row).find(utf8) != std::string::npos) return row;
  return 0;
}

// Whether the screen holds `utf8`, also where it goes on from one row into the next, as a
// line longer than a row does.
bool shows(const Terminal& t, const std::string& utf8) {
  std::string screen;
  for (int row = 1; row <= t.rows(); ++row) screen += t.row_text(row);
  return screen.find(utf8) != std::string::npos;
}

// The rows of the message that stands above the held line's prompt, each without its
// trailing blanks: the rows in the message's own colours (blue behind), up to the
// first that is not. Empty while no prompt shows.
std::vector<std::string> message_rows(const Terminal& t) {
  std::vector<std::string> rows;
  const int prompt = row_with(t, kPrompt);
  for (int row = prompt - 1; prompt > 0 && row >= 1 && t.cell(row, 1).bg == kBlue; --row) {
    std::string text = t.row_text(row);
    rows.insert(rows.begin(), text.erase(text.find_last_not_of(' ') + 1));
  }
  return rows;
}

// The rows as the message reads: joined by blanks.
std::string joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += (text.empty() ? "" : " ") + row;
  return text;
}

pty_test::Options no_server(const test_support::TempFolder& dir) {
  pty_test::Options options;
  options.cwd = dir.path();
  options.env = {"CUPS_SERVER=" + dir.file("none.sock"), "HOME=" + dir.path().string(),
                 "CUPS_SERVERROOT=" + dir.path().string(),
                 std::string("PATH=") + VERLINO_BIN_DIR + ":/usr/bin:/bin"};
  options.unset_env = {"LPDEST", "PRINTER", "COMSPEC"};
  return options;
}

TEST(ZanprintOnATerminal, ShowsItsProgressAndHoldsItsResult) {
  test_support::TempFolder dir;
  std::string job = "$OEM\r\n";
  for (int i = 1; i <= 3000; ++i) job += "Zeile " + std::to_string(i) + "\r\n";
  dir.write("text3.tmp", job);
  Terminal t({ZANPRINT_PATH, "text3.tmp"}, no_server(dir));
  const std::string result =
      "Kein Druckserver erreichbar (" + dir.file("none.sock") + "); die Druckausgabe steht in text3.pdf.";
  ASSERT_TRUE(t.wait_until([&] { return row_with(t, kPrompt) > 0; })) << t.dump();
  // The progress was shown in place, and the result line took its place.
  EXPECT_NE(t.output().find("Seite 1 von 50"), std::string::npos) << t.output().substr(0, 200);
  EXPECT_EQ(row_with(t, "Seite "), 0) << t.dump();
  // The line is longer than a row (the socket's path is long): it goes on in row 2.
  EXPECT_EQ(joined(message_rows(t)), result) << t.dump();
  EXPECT_EQ(row_with(t, kPrompt), 3) << t.dump();
  // The job is not on paper: unlike a printed job's line, which goes after 3 s, this one
  // stays until a key, and zanprint still ends with success.
  EXPECT_EQ(t.wait_exit(5s), -1) << t.dump();
  EXPECT_EQ(joined(message_rows(t)), result) << t.dump();
  t.send("x");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(ZanprintOnATerminal, AFailureStaysUntilAKey) {
  test_support::TempFolder dir;
  Terminal t({ZANPRINT_PATH, "fehlt.tmp"}, no_server(dir));
  ASSERT_TRUE(t.wait_for_text(2, kPrompt)) << t.dump();
  EXPECT_TRUE(t.row_text(1).starts_with("zanprint: Datei fehlt.tmp nicht gefunden. ")) << t.dump();
  EXPECT_EQ(t.wait_exit(4s), -1) << "still held after longer than a success line";
  t.send("q");
  EXPECT_EQ(t.wait_exit(), 1);
}

// Enter in verlino's menu with no print server: zanprint's line names the PDF, in the folder
// verlino was started in, with its whole path, and stays
// until a key, which zanprint takes (Esc here, which would end verlino); the next print
// takes the next name and leaves the first PDF as it was.
TEST(ZanprintOnATerminal, FromTheMenuTheLineNamingThePdfIsSeen) {
  test_support::TempFolder dir;
  // verlino's job folder in the test's own, not in the machine's temporary folder.
  test_support::TempFolder runtime;
  pty_test::Options options = no_server(dir);
  options.env.push_back("XDG_RUNTIME_DIR=" + runtime.path().string());
  Terminal t({VERLINO_PATH}, options);
  // The menu waits for a key once its last line is drawn and the cursor stands behind it.
  const auto menu = [&] {
    return t.row_text(23).starts_with("        (F2) - Anleitung zu Zanopress ausdrucken") &&
           t.cursor().row == 23 && t.cursor().column == 68;
  };
  ASSERT_TRUE(t.wait_until(menu)) << t.dump();

  std::string first_pdf;
  for (const std::string pdf : {"text3.pdf", "text3-2.pdf"}) {
    SCOPED_TRACE(pdf);
    const std::string line = "Kein Druckserver erreichbar (" + dir.file("none.sock") +
                             "); die Druckausgabe steht in " + dir.file(pdf) + ".";
    t.send("\r");
    // The message takes rows of its own, each from column 1, broken between words: joined
    // by blanks they read as the message, with nothing of the menu's last row in them.
    ASSERT_TRUE(t.wait_until([&] { return joined(message_rows(t)) == line; }, 10s)) << t.dump();
    for (const std::string& row : message_rows(t)) EXPECT_NE(row.front(), ' ') << t.dump();
    // Still there a second later: nothing draws over it.
    EXPECT_FALSE(t.wait_until([&] { return joined(message_rows(t)) != line; }, 1s)) << t.dump();
    t.send("\x1b");
    ASSERT_TRUE(t.wait_until([&] { return menu() && !shows(t, "Kein Druckserver"); })) << t.dump();
    EXPECT_TRUE(t.running()) << "the Esc went to zanprint, not to verlino";
    if (first_pdf.empty()) first_pdf = dir.read(pdf);
  }
  EXPECT_TRUE(first_pdf.starts_with("%PDF-"));
  EXPECT_EQ(dir.read("text3.pdf"), first_pdf);
  EXPECT_TRUE(dir.read("text3-2.pdf").starts_with("%PDF-"));
  // Esc in the menu ends verlino as a user ends it, and its job folder goes with it.
  t.send("\x1b");
  EXPECT_EQ(t.wait_exit(), 0) << t.dump();
  EXPECT_TRUE(std::filesystem::is_empty(runtime.path()));
}

}  // namespace
}  // namespace zanopress_test
