#include "platform/zanopress/layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/cp437/cp437.h"

namespace zanopress {
namespace {

const PrintTime kWhen{"24.12.2026", "18:05"};
constexpr std::size_t kNone = std::string::npos;

// A line as a test expects it: where it stands, its text, and where large text begins.
struct Placed {
  int page;
  int row;
  int column;
  std::string text;
  std::size_t large_from = kNone;
  friend bool operator==(const Placed&, const Placed&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Placed& p) {
    os << "{page " << p.page << " row " << p.row << " col " << p.column << " \"" << p.text << "\"";
    if (p.large_from != kNone) os << " large from " << p.large_from;
    return os << "}";
  }
};

std::vector<Placed> placed(const std::vector<Page>& pages) {
  std::vector<Placed> out;
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (const Line& l : pages[p].lines)
      out.push_back({static_cast<int>(p) + 1, l.row, l.column, l.text, l.large() ? l.large_from : kNone});
  return out;
}

struct Case {
  const char* what;
  std::string job;
  std::vector<Placed> expected;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }
};

class LayoutTable : public testing::TestWithParam<Case> {};

TEST_P(LayoutTable, PlacesLines) {
  const Case& c = GetParam();
  EXPECT_EQ(placed(lay_out(c.job, kWhen)), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Directives, LayoutTable,
    testing::Values(
        Case{"a doubled tilde prints one", "a~~b ~~~~\r\n", {{1, 0, 0, "a~b ~~"}}},
        Case{"margin for the lines that follow",
             "~>008~\r\nabc\r\n~>012~\r\nd\r\n~>000~\r\ne",
             {{1, 0, 8, "abc"}, {1, 1, 12, "d"}, {1, 2, 0, "e"}}},
        Case{"margin set after text applies from the next line",
             "x~>004~y\r\nz",
             {{1, 0, 0, "xy"}, {1, 1, 4, "z"}}},
        Case{"margin beyond the limit is held at it", "~>200~\r\na", {{1, 0, kMaxMargin, "a"}}},
        Case{"large rest of the line takes two rows",
             "~G~Big\r\nab~g~cd\r\nnext",
             {{1, 0, 0, "Big", 0}, {1, 2, 0, "abcd", 2}, {1, 4, 0, "next"}}},
        Case{"centring between margin and right edge, blanks trimmed",
             "~C~\r\nabc\r\n   abcd  \r\n~>008~abcd\r\n~EC~\r\nabc",
             {{1, 0, 38, "abc"}, {1, 1, 38, "abcd"}, {1, 2, 42, "abcd"}, {1, 3, 8, "abc"}}},
        Case{"centring begins and ends on the line that holds it",
             "~C~Title\r\nEnd~EC~\r\nleft",
             {{1, 0, 37, "Title"}, {1, 1, 38, "End"}, {1, 2, 0, "left"}}},
        Case{"a centred large line is centred by its double width", "~C~~G~Hi", {{1, 0, 38, "Hi", 0}}},
        Case{"date and time of printing", "am ~D~ um ~z~ Uhr", {{1, 0, 0, "am 24.12.2026 um 18:05 Uhr"}}},
        Case{"unknown directives and lone tildes print as they stand",
             "~X~ ~>abc~ ~>0008~ end ~\r\na ~ b ~D~",
             {{1, 0, 0, "~X~ ~>abc~ ~>0008~ end ~"}, {1, 1, 0, "a ~ b 24.12.2026"}}},
        Case{"lines of directives only print nothing, empty lines print empty",
             "~C~\r\n\r\n~EC~\r\n~G~\r\nx",
             {{1, 0, 0, ""}, {1, 1, 0, "x"}}},
        Case{"CR LF, CR and LF all end lines; a last line needs no end",
             "a\rb\nc\r\n\r\nd",
             {{1, 0, 0, "a"}, {1, 1, 0, "b"}, {1, 2, 0, "c"}, {1, 3, 0, ""}, {1, 4, 0, "d"}}},
        Case{"Ctrl-Z ends the text", "a\r\nb\x1a\r\nc\r\n", {{1, 0, 0, "a"}, {1, 1, 0, "b"}}},
        Case{"$OEM is left out only as the whole first line",
             "$OEM\r\nx\r\n$OEM\r\n",
             {{1, 0, 0, "x"}, {1, 1, 0, "$OEM"}}},
        Case{"$OEM with more on its line prints", "$OEM x\r\n", {{1, 0, 0, "$OEM x"}}},
        Case{"CP437 bytes pass as they are, trailing blanks go",
             "\x84\x94\x81 \xdb\xb0\x01   ",
             {{1, 0, 0, "\x84\x94\x81 \xdb\xb0\x01"}}},
        Case{"a tab moves to the next multiple of 8", "a\tb\t\tc", {{1, 0, 0, "a       b               c"}}},
        Case{"a form feed starts a new page",
             "a\r\n\x0c"
             "b\r\nc\x0c\r\n\x0c\x0c"
             "d",
             {{1, 0, 0, "a"}, {2, 0, 0, "b"}, {2, 1, 0, "c"}, {3, 0, 0, "d"}}},
        Case{"an empty job has one empty page", "", {}}),
    [](const testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

TEST(Layout, EmptyJobStillHasAPage) {
  EXPECT_EQ(lay_out("\x1a", kWhen).size(), 1u);
}

TEST(Layout, LongLinesGoOnInTheNextRow) {
  const std::string x100(100, 'x');
  EXPECT_EQ(placed(lay_out(x100, kWhen)),
            (std::vector<Placed>{{1, 0, 0, std::string(80, 'x')}, {1, 1, 0, std::string(20, 'x')}}));
  EXPECT_EQ(placed(lay_out("~>008~" + x100, kWhen)),
            (std::vector<Placed>{{1, 0, 8, std::string(72, 'x')}, {1, 1, 8, std::string(28, 'x')}}));
  // Large characters take two columns: 36 of them fill the 72 columns right of the margin.
  EXPECT_EQ(
      placed(lay_out("~>008~ab~G~" + std::string(40, 'L'), kWhen)),
      (std::vector<Placed>{{1, 0, 8, "ab" + std::string(35, 'L'), 2}, {1, 2, 8, std::string(5, 'L'), 0}}));
}

TEST(Layout, PagesHoldSixtyRowsAndALargeLineNeverSplits) {
  std::string job;
  for (int i = 1; i <= 59; ++i) job += "line " + std::to_string(i) + "\r\n";
  job += "~G~big\r\nlast\r\n";
  const auto pages = lay_out(job, kWhen);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].lines.size(), 59u);
  EXPECT_EQ(pages[0].lines.back().row, 58);
  // One row is left on page 1, too little for the large line: it opens page 2.
  EXPECT_EQ(placed({pages[1]}), (std::vector<Placed>{{1, 0, 0, "big", 0}, {1, 2, 0, "last"}}));

  std::string full;
  for (int i = 0; i < 2 * kRowsPerPage; ++i) full += "x\n";
  EXPECT_EQ(lay_out(full, kWhen).size(), 2u) << "a job that fills its pages exactly adds no empty page";
}

// The job as the menu writes it: twelve header lines, then a listing whose tildes are
// doubled.
TEST(Layout, MenuHeaderAndEscapedListing) {
  const std::string job = std::string(
      "$OEM\r\n"
      "~>008~\r\n"
      "~G~Inhalt des Verzeichnisses  C:\\\r\n"
      " \r\n"
      "~C~\r\n"
      "Ausgedruckt am ~D~ um ~Z~ Uhr\r\n"
      "unter Verwendung des Zanopress-Systems von Zanopress\r\n"
      " \r\n"
      "verlino von Jemand, Dezember 2026\r\n"
      "   verlino@example.org\r\n"
      "   https://example.org - Listen auf Papier\r\n"
      "~EC~\r\n"
      " Verzeichnis von C:\\\r\n"
      "\r\n"
      "PROGRA~~1    <DIR>     01.02.2026  10:00\r\n"
      "B\x8eR~~~~      TXT       123 01.02.2026  10:00\r\n"
      "\x1a");
  const std::vector<Placed> expected = {
      {1, 0, 8, "Inhalt des Verzeichnisses  C:\\", 0},
      {1, 2, 8, ""},
      {1, 3, 25, "Ausgedruckt am 24.12.2026 um 18:05 Uhr"},  // 8 + (72 - 38) / 2
      {1, 4, 18, "unter Verwendung des Zanopress-Systems von Zanopress"},
      {1, 5, 8, ""},
      {1, 6, 27, "verlino von Jemand, Dezember 2026"},
      {1, 7, 34, "verlino@example.org"},
      {1, 8, 24, "https://example.org - Listen auf Papier"},
      {1, 9, 8, " Verzeichnis von C:\\"},
      {1, 10, 8, ""},
      {1, 11, 8, "PROGRA~1    <DIR>     01.02.2026  10:00"},
      {1, 12, 8, "B\x8eR~~      TXT       123 01.02.2026  10:00"},
  };
  EXPECT_EQ(placed(lay_out(job, kWhen)), expected);
}

}  // namespace
}  // namespace zanopress
