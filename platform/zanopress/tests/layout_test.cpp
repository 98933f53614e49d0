#include "platform/zanopress/layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/cp437/cp437.h"
#include "platform/zanopress/job_pages.h"
#include "platform/zanopress/job_reader.h"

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
  // Read in pieces, as a line longer than a piece is, it lays out the same.
  for (std::size_t piece = 1; piece <= 7; ++piece)
    EXPECT_EQ(placed(lay_out(c.job, kWhen, piece)), c.expected) << c.what << ", in pieces of " << piece;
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
        Case{"large text late in a line breaks all of its rows between words",
             "~>008~" +
                 [] {
                   std::string words;
                   for (int i = 0; i < 20; ++i) words += "wort ";
                   return words;
                 }() +
                 "~G~X",
             {{1, 0, 8, "wort wort wort wort wort wort wort wort wort wort wort wort wort wort"},
              {1, 1, 8, "wort wort wort wort wort wort X", 30}}},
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

// Large lines break where a word ends. With the menu's margin of 8, a row holds 36 large
// characters.
struct Heading {
  const char* what;
  std::string job;
  std::vector<Placed> expected;
  std::string heading;  // the job's heading: directives removed, blanks folded
  friend void PrintTo(const Heading& h, std::ostream* os) { *os << h.what; }
};

class Headings : public testing::TestWithParam<Heading> {};

TEST_P(Headings, BreakBetweenWordsAndGiveTheTitle) {
  const Heading& h = GetParam();
  const auto pages = lay_out(h.job, kWhen);
  EXPECT_EQ(placed(pages), h.expected) << h.what;

  // No row ends inside a word unless that word alone is longer than the row: a row that
  // stops before the end of the heading stops at a blank or after "\\" or "/". The rows are
  // looked for in the heading with their blanks folded as the heading has them.
  const std::string& text = h.heading;
  std::size_t at = 0;
  for (const Line& line : pages[0].lines) {
    if (text.empty() || at == text.size()) break;
    std::string row;
    for (char c : line.text)
      if (c != ' ' || row.empty() || row.back() != ' ') row += c;
    at = text.find(row, at);
    ASSERT_NE(at, std::string::npos) << h.what << ": row \"" << line.text << "\" is not from the heading";
    const std::size_t end = at + row.size();
    const bool word_ends =
        end == text.size() || text[end] == ' ' || text[end - 1] == '\\' || text[end - 1] == '/';
    const std::size_t word = text.find_last_of(" \\/", end - 1) + 1;
    EXPECT_TRUE(word_ends || end - word >= 36)
        << h.what << ": row \"" << line.text << "\" ends inside a word";
    at = end;
  }
  JobReader reader(h.job);
  EXPECT_EQ(JobPages(reader, kWhen).heading(), h.heading) << h.what;
  for (std::size_t piece = 1; piece <= 7; ++piece) {
    EXPECT_EQ(placed(lay_out(h.job, kWhen, piece)), h.expected) << h.what << ", in pieces of " << piece;
    JobReader in_pieces(h.job, piece);
    EXPECT_EQ(JobPages(in_pieces, kWhen).heading(), h.heading) << h.what << ", in pieces of " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(
    LargeLines, Headings,
    testing::Values(
        Heading{
            "10 characters fit", "~>008~\r\n~G~C:\\usr\\bin", {{1, 0, 8, "C:\\usr\\bin", 0}}, "C:\\usr\\bin"},
        Heading{"30 characters fit",
                "~>008~\r\n~G~Inhalt des Verzeichnisses  C:\\\r\nx",
                {{1, 0, 8, "Inhalt des Verzeichnisses  C:\\", 0}, {1, 2, 8, "x"}},
                "Inhalt des Verzeichnisses C:\\"},
        Heading{"36 characters fill the row exactly",
                "~>008~\r\n~G~Inhalt des Verzeichnisses  C:\\usr\\bi",
                {{1, 0, 8, "Inhalt des Verzeichnisses  C:\\usr\\bi", 0}},
                "Inhalt des Verzeichnisses C:\\usr\\bi"},
        Heading{"37 characters break after the last backslash",
                "~>008~\r\n~G~Inhalt des Verzeichnisses  C:\\usr\\bin",
                {{1, 0, 8, "Inhalt des Verzeichnisses  C:\\usr\\", 0}, {1, 2, 8, "bin", 0}},
                "Inhalt des Verzeichnisses C:\\usr\\bin"},
        Heading{"60 characters with backslashes and a blank in a name",
                "~>008~\r\n~G~Inhalt des Verzeichnisses  C:\\home\\anna\\Mein Ordner\\Rechnung",
                {{1, 0, 8, "Inhalt des Verzeichnisses  C:\\home\\", 0},
                 {1, 2, 8, "anna\\Mein Ordner\\Rechnung", 0}},
                "Inhalt des Verzeichnisses C:\\home\\anna\\Mein Ordner\\Rechnung"},
        Heading{
            "60 characters with slashes",
            "~>008~\r\n~G~Inhalt des Verzeichnisses  /home/anna/Mein Ordner/Rechnungen",
            {{1, 0, 8, "Inhalt des Verzeichnisses  /home/", 0}, {1, 2, 8, "anna/Mein Ordner/Rechnungen", 0}},
            "Inhalt des Verzeichnisses /home/anna/Mein Ordner/Rechnungen"},
        Heading{"a break at a blank drops the blank",
                "~>008~\r\n~G~Druckliste f\x81r das Jahr zweitausendsechsundzwanzig",
                {{1, 0, 8, "Druckliste f\x81r das Jahr", 0}, {1, 2, 8, "zweitausendsechsundzwanzig", 0}},
                "Druckliste f\x81r das Jahr zweitausendsechsundzwanzig"},
        Heading{"centred, each row on its own",
                "~>008~\r\n~C~~G~Inhalt des Verzeichnisses  C:\\usr\\bin~EC~",
                {{1, 0, 10, "Inhalt des Verzeichnisses  C:\\usr\\", 0}, {1, 2, 41, "bin", 0}},
                "Inhalt des Verzeichnisses C:\\usr\\bin"},
        Heading{"one word longer than the row is cut at the edge",
                "~>008~\r\n~G~" + std::string(50, 'W'),
                {{1, 0, 8, std::string(36, 'W'), 0}, {1, 2, 8, std::string(14, 'W'), 0}},
                std::string(50, 'W')},
        Heading{"normal text before the large part, directives and blanks left out of the title",
                "~>008~\r\nTitel:   ~G~Inhalt  ~D~\r\n~G~second large line",
                {{1, 0, 8, "Titel:   Inhalt  24.12.2026", 9}, {1, 2, 8, "second large line", 0}},
                "Titel: Inhalt 24.12.2026"},
        Heading{"no large line: no heading", "~>008~\r\nnur Text", {{1, 0, 8, "nur Text"}}, ""}),
    [](const testing::TestParamInfo<Heading>& info) { return "case" + std::to_string(info.index); });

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
