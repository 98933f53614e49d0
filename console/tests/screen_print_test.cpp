// The screen's print, line-end, clear and positioning rules, read back cell by cell from a
// real terminal after the probe has drawn and ended.
#include <cstdio>
#include <string>
#include <vector>

#include "console/tests/probe.h"

namespace console_test {
namespace {

std::string repeat(int n, char c) {
  return std::string(static_cast<std::size_t>(n), c);
}

// Runs the steps to a normal end; the screen then shows what the console left.
void draw(Probe& p) {
  ASSERT_EQ(p.finish(), 0) << p.term().dump();
  p.term().settle();
}

TEST(ScreenPrint, EightyCharactersFillTheRowAndTheNextLineEndAdvancesOneRow) {
  Probe p({"p:{80*a}", "P:", "p:X",      // line end after a full row: one row down
           "at=5,1", "p:{80*b}", "p:Y",  // a character after a full row: next row, column 1
           "at=8,1", "p:{80*c}"});       // the cursor stays past the edge, shown in column 80
  draw(p);
  auto& t = p.term();
  EXPECT_EQ(t.row_text(1), repeat(80, 'a'));
  EXPECT_EQ(t.cell(2, 1).ch, 'X');
  EXPECT_EQ(trimmed(t.row_text(3)), "");
  EXPECT_EQ(t.row_text(5), repeat(80, 'b'));
  EXPECT_EQ(trimmed(t.row_text(6)), "Y");
  EXPECT_EQ(t.row_text(8), repeat(80, 'c'));
  EXPECT_EQ(trimmed(t.row_text(9)), "");
  EXPECT_EQ(t.cursor().row, 8) << t.dump();
  EXPECT_EQ(t.cursor().column, 80) << t.dump();
}

TEST(ScreenPrint, TheLastRowNeverScrollsAndARowOnlyPositionKeepsColumn81) {
  Probe p({"at=1,1", "p:top", "at=25,1", "p:{80*z}", "at=10", "P:", "p:Z"});
  draw(p);
  auto& t = p.term();
  EXPECT_EQ(trimmed(t.row_text(1)), "top");
  EXPECT_EQ(t.row_text(25), repeat(80, 'z'));
  // The empty text with a line end from row 10, column 81 moves to row 11, column 1.
  EXPECT_EQ(trimmed(t.row_text(10)), "");
  EXPECT_EQ(trimmed(t.row_text(11)), "Z");
}

TEST(ScreenPrint, FitRuleMovesOnlyTextsThatDoNotFitTheRestOfTheRow) {
  Probe p({"at=3,68", "P:{35*d}", "at=6,68", "P:{13*e}", "at=9,68", "P:{14*f}", "at=12,2", "p:{256*g}",
           "at=20,1", "p:{100*h}"});
  draw(p);
  auto& t = p.term();
  EXPECT_EQ(trimmed(t.row_text(3)), "");
  EXPECT_EQ(trimmed(t.row_text(4)), repeat(35, 'd'));
  EXPECT_EQ(t.row_text(6), repeat(67, ' ') + repeat(13, 'e'));
  EXPECT_EQ(trimmed(t.row_text(7)), "");
  EXPECT_EQ(trimmed(t.row_text(9)), "");
  EXPECT_EQ(trimmed(t.row_text(10)), repeat(14, 'f'));
  // 256 characters and more always start on a row of their own, then wrap.
  EXPECT_EQ(trimmed(t.row_text(12)), "");
  EXPECT_EQ(t.row_text(13), repeat(80, 'g'));
  EXPECT_EQ(trimmed(t.row_text(16)), repeat(16, 'g'));
  // A long text from column 1 is not moved: it wraps.
  EXPECT_EQ(t.row_text(20), repeat(80, 'h'));
  EXPECT_EQ(trimmed(t.row_text(21)), repeat(20, 'h'));
}

TEST(ScreenPrint, LineEndsOnRows24And25ScrollRows1To24Only) {
  Probe p({"at=1,1", "p:first", "at=2,1", "p:second", "at=24,1", "p:last", "at=25,1", "p:bottom", "at=24,1",
           "P:",                      // scrolls once from row 24
           "at=25,9", "P:", "p:W"});  // scrolls again from row 25, the cursor on row 24
  draw(p);
  auto& t = p.term();
  EXPECT_EQ(trimmed(t.row_text(1)), "") << t.dump();  // "first" and "second" scrolled off
  EXPECT_EQ(trimmed(t.row_text(22)), "last");
  EXPECT_EQ(trimmed(t.row_text(23)), "");
  EXPECT_EQ(trimmed(t.row_text(24)), "W");
  EXPECT_EQ(trimmed(t.row_text(25)), "bottom");
}

TEST(ScreenPrint, ControlCodesActInsteadOfBeingWritten) {
  Probe p({"at=3,1",   "p:a\\x09b",
           "at=4,9",   "p:c\\x09d",           // tab: to the next multiple of 8, at least one
           "at=6,5",   "p:\\x1C\\x1C\\x1Dx",  // right, right, left
           "at=7,80",  "p:\\x1C",
           "p:y",                    // right of column 80: row below, column 1
           "at=10,1",  "p:\\x1Dq",   // left of column 1: row above, column 80
           "at=1,3",   "p:\\x1Ex",   // up at the top: stays
           "at=24,3",  "p:\\x1Fv",   // down at the bottom: stays, no scroll
           "at=15,1",  "p:k\\x0Bt",  // 11: to row 1, column 1
           "at=17,4",  "p:m\\x0Dn\\x0Ao",
           "p:\\x07",  // CR and LF are line ends; 7 beeps
           "at=24,80", "p:\\x1C",
           "p:w",                     // right at the viewport's last cell: stays, no scroll
           "at=1,1",   "p:\\x1DT"});  // left at its first cell: stays
  draw(p);
  auto& t = p.term();
  EXPECT_EQ(trimmed(t.row_text(3)), "a       b");
  EXPECT_EQ(trimmed(t.row_text(4)), repeat(8, ' ') + "c       d");
  EXPECT_EQ(trimmed(t.row_text(6)), "     x");
  EXPECT_EQ(trimmed(t.row_text(8)), "y");
  EXPECT_EQ(t.cell(9, 80).ch, 'q');
  EXPECT_EQ(trimmed(t.row_text(1)), "T x");
  EXPECT_EQ(trimmed(t.row_text(24)), "  v" + repeat(76, ' ') + "w");
  EXPECT_EQ(trimmed(t.row_text(15)), "k");
  EXPECT_EQ(trimmed(t.row_text(17)), "   m");
  EXPECT_EQ(trimmed(t.row_text(18)), "n");
  EXPECT_EQ(trimmed(t.row_text(19)), "o");
  EXPECT_NE(t.output().find('\a'), std::string::npos);
}

TEST(ScreenPrint, FormFeedClearsTheScreenAndHomesTheCursor) {
  Probe p({"at=5,5", "p:text", "p:\\x0Cd"});
  draw(p);
  EXPECT_EQ(trimmed(p.term().row_text(5)), "");
  EXPECT_EQ(trimmed(p.term().row_text(1)), "d");
}

TEST(ScreenPrint, OtherControlCodesAndHighBytesAreWrittenAsCharacters) {
  Probe p({"p:\\x01\\x1B\\x7F\\xDB\\x84\\x00"});
  draw(p);
  const std::string row = p.term().row_cp437(1);
  EXPECT_EQ(row.substr(0, 6), std::string("\x01\x1B\x7F\xDB\x84 ", 6));
  EXPECT_EQ(p.term().cursor().column, 7);
}

// Every byte but the control codes that the print acts on (7 to 13, the cursor moves 28 to
// 31) shows as the PC's glyph for it, read back through the test's own chart.
TEST(ScreenPrint, EveryByteShowsAsItsGlyph) {
  std::string bytes;
  for (int b = 1; b < 256; ++b)
    if ((b < 0x07 || b > 0x0D) && (b < 0x1C || b > 0x1F)) bytes += static_cast<char>(b);
  std::vector<std::string> steps;
  for (std::size_t at = 0, row = 1; at < bytes.size(); at += 80, ++row) {
    std::string text;
    for (const char c : bytes.substr(at, 80)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      text += escaped;
    }
    steps.push_back("at=" + std::to_string(row) + ",1");
    steps.push_back("p:" + text);
  }
  Probe p(steps);
  draw(p);
  for (std::size_t at = 0, row = 1; at < bytes.size(); at += 80, ++row) {
    const std::string expected = bytes.substr(at, 80);
    EXPECT_EQ(p.term().row_cp437(static_cast<int>(row)).substr(0, expected.size()), expected)
        << "row " << row << "\n"
        << p.term().dump();
  }
}

struct ColourCase {
  int foreground, background;
  int fg, bg;  // as the terminal shows them
  bool blink;
};

TEST(ScreenColours, AttributeOfEachColourPairShowsInTheCells) {
  const std::vector<ColourCase> cases = {
      {15, 4, 15, 4, false}, {14, 1, 14, 1, false}, {0, 7, 0, 7, false},
      {15, 0, 15, 0, false}, {16, 0, 0, 0, true},  // 16: blinking black on black
      {31, 9, 15, 1, true},                        // backgrounds 8 to 15 show as 0 to 7
  };
  std::vector<std::string> steps;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    steps.push_back("colours=" + std::to_string(cases[i].foreground) + "," +
                    std::to_string(cases[i].background));
    steps.push_back("at=" + std::to_string(i + 1) + ",1");
    steps.push_back("p:X");
  }
  steps.push_back("colours=7,0");
  Probe p(steps);
  draw(p);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto cell = p.term().cell(static_cast<int>(i) + 1, 1);
    SCOPED_TRACE("colours " + std::to_string(cases[i].foreground) + "," +
                 std::to_string(cases[i].background));
    EXPECT_EQ(cell.ch, 'X');
    EXPECT_EQ(cell.fg, cases[i].fg);
    EXPECT_EQ(cell.bg, cases[i].bg);
    EXPECT_EQ(cell.blink, cases[i].blink);
  }
}

TEST(ScreenColours, TheNewAttributeAppliesOnlyToWhatComesAfter) {
  Probe p({"p:old", "colours=14,1", "p:new", "at=3,1", "P:"});
  draw(p);
  auto& t = p.term();
  EXPECT_EQ(t.cell(1, 1).bg, 0);
  EXPECT_EQ(t.cell(1, 4).fg, 14);
  EXPECT_EQ(t.cell(1, 4).bg, 1);
}

TEST(ScreenClear, BlanksAllRowsInTheCurrentAttributeAndHomesTheCursor) {
  Probe p({"at=5,5", "p:text", "at=25,1", "p:bottom", "colours=15,1", "clear"});
  draw(p);
  auto& t = p.term();
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(trimmed(t.row_text(row)), "") << "row " << row;
    EXPECT_EQ(t.cell(row, 80).bg, 1) << "row " << row;
  }
  EXPECT_EQ(t.cursor().row, 1);
  EXPECT_EQ(t.cursor().column, 1);
}

TEST(ScreenStart, TheCursorIsTakenWhereTheDisplayHasIt) {
  auto p = Probe::shell("printf '\\033[10;5H'; exec $PROBE p:X");
  draw(*p);
  EXPECT_EQ(trimmed(p->term().row_text(10)), "    X");
}

TEST(ScreenStart, NothingIsClearedAtStart) {
  auto p = Probe::shell("printf 'shell\\033[10;5H'; exec $PROBE p:X");
  draw(*p);
  EXPECT_EQ(trimmed(p->term().row_text(1)), "shell") << p->term().dump();
}

TEST(ScreenStart, ACursorFoundOnTheLastRowStandsOnRow24) {
  auto p = Probe::shell("printf '\\033[25;1H'; exec $PROBE p:X P: p:Y");
  draw(*p);
  auto& t = p->term();
  EXPECT_EQ(trimmed(t.row_text(23)), "X") << t.dump();  // printed on row 24, then scrolled
  EXPECT_EQ(trimmed(t.row_text(24)), "Y");
  EXPECT_EQ(trimmed(t.row_text(25)), "");
}

TEST(ScreenEnd, CellsAndCursorStayAndTheCursorIsShownAgain) {
  Probe p({"at=5,10", "p:hello"});
  draw(p);
  auto& t = p.term();
  EXPECT_EQ(trimmed(t.row_text(5)), "         hello");
  EXPECT_EQ(t.cursor().row, 5);
  EXPECT_EQ(t.cursor().column, 15);
  EXPECT_TRUE(t.cursor().visible);
}

}  // namespace
}  // namespace console_test
