// What the interpreter writes to a terminal, read back from a real pseudo-terminal: file
// names and file contents show as their glyphs, and none of their bytes can drive the
// terminal (clear it, colour it, retitle it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command/tests/interpreter_run.h"
#include "platform/cp437/cp437.h"
#include "tests/pty/pty_terminal.h"

namespace command_test {
namespace {

using namespace std::chrono_literals;

// The free bytes of the disk, which other programs change between two listings, cut off.
std::string without_free_bytes(std::string row) {
  constexpr std::string_view kFolders = "Verzeichnis(se)";
  if (const auto at = row.find(kFolders); at != std::string::npos) row.resize(at + kFolders.size());
  return row;
}

// The screen holds exactly `lines` (CP437) from row 1 on, every other cell blank, every
// cell in the terminal's own colours.
testing::AssertionResult screen_is(const pty_test::Terminal& terminal,
                                   const std::vector<std::string>& lines) {
  for (int row = 1; row <= 25; ++row) {
    std::string want = row <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(row - 1)] : "";
    want.resize(80, ' ');
    if (without_free_bytes(terminal.row_cp437(row)) != without_free_bytes(want))
      return testing::AssertionFailure() << "row " << row << " is \"" << terminal.row_text(row)
                                         << "\", want \"" << cp437::to_utf8_glyphs(want) << "\"\n"
                                         << terminal.dump();
    for (int column = 1; column <= 80; ++column) {
      const pty_test::Cell cell = terminal.cell(row, column);
      if (cell.fg != -1 || cell.bg != -1 || cell.blink)
        return testing::AssertionFailure() << "row " << row << " column " << column << " is coloured\n"
                                           << terminal.dump();
    }
  }
  return testing::AssertionSuccess();
}

pty_test::Options in_folder(const std::filesystem::path& folder) {
  pty_test::Options options;
  options.cwd = folder.string();
  options.env = {"TZ=UTC"};
  return options;
}

TEST(TerminalOutput, DirShowsANameWithEscapeGlyphsAsTheListingHoldsIt) {
  TempFolder temp;
  // A folder of the test's own, so that ".." is too: the time of the system's folder of
  // temporary files changes whenever another program makes a file there, maybe between
  // the two listings.
  const std::filesystem::path folder = temp / "liste";
  std::filesystem::create_directory(folder);
  // "←" is CP437's ESC: as bytes these names would clear the screen, colour it red and
  // set the window's title.
  write_file(folder / "\xe2\x86\x90[2J\xe2\x86\x90[31mred", "x");
  write_file(folder / "\xe2\x86\x90]0;PWNED\xe2\x80\xa2x", "y");
  // The same listing through a pipe: the bytes that the screen is to show.
  const Result piped = run(folder, "DIR");
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  ASSERT_NE(piped.out.find("?[2J?[31mred"), std::string::npos) << piped.out;
  // The bullet is CP437's bell.
  ASSERT_NE(piped.out.find("?]0;PWNED?x"), std::string::npos) << piped.out;
  std::vector<std::string> lines = lines_of(piped.out);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();

  pty_test::Terminal terminal({COMMAND_COM, "/C", "DIR"}, in_folder(folder));
  ASSERT_EQ(terminal.wait_exit(10s), 0) << terminal.dump();
  terminal.settle();
  EXPECT_EQ(terminal.output().find('\x1b'), std::string::npos) << "no escape sequence reaches the terminal";
  EXPECT_TRUE(screen_is(terminal, lines));
}

TEST(TerminalOutput, ControlBytesOfTextShowAsGlyphsButLineEndsTabAndBell) {
  TempFolder folder;
  write_file(folder / "esc.txt", "vor\r\n\x1b[2J\x1b[31mrot\x1b]0;PWNED\x07x\tz\r\nnach\r\n");
  pty_test::Terminal terminal({COMMAND_COM}, in_folder(folder.path()));
  ASSERT_TRUE(terminal.wait_for_text(1, ">")) << terminal.dump();
  terminal.send("TYPE esc.txt\r");
  ASSERT_TRUE(terminal.wait_for_text(6, ">")) << terminal.dump();
  // ECHO of a typed "←": the interpreter holds it as ESC and shows it as the arrow.
  terminal.send("ECHO \xe2\x86\x90[2J\xe2\x86\x90[7mx\r");
  ASSERT_TRUE(terminal.wait_for_text(9, ">")) << terminal.dump();
  terminal.send("EXIT\r");
  ASSERT_EQ(terminal.wait_exit(10s), 0) << terminal.dump();
  terminal.settle();
  const std::string prompt =
      cp437::from_utf8(terminal.row_text(1).substr(0, terminal.row_text(1).find('>') + 1));
  // The bell rings and takes no cell; the tab goes on to the next eighth column.
  std::string escapes = "\x1b[2J\x1b[31mrot\x1b]0;PWNEDx";
  escapes.resize(24, ' ');
  const std::vector<std::string> lines = {
      prompt + "TYPE esc.txt", "vor", escapes + "z",   "nach", "", prompt + "ECHO \x1b[2J\x1b[7mx",
      "\x1b[2J\x1b[7mx",       "",    prompt + "EXIT",
  };
  EXPECT_TRUE(screen_is(terminal, lines));
}

}  // namespace
}  // namespace command_test
