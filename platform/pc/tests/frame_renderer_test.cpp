#include "platform/pc/frame_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437/cp437.h"

namespace pc {
namespace {

constexpr io::Size kFull{25, 80};

Frame blank(std::uint8_t attr = 0x07) {
  Frame f;
  f.fill(Cell{' ', attr});
  return f;
}

std::size_t index(int row, int column) {
  return static_cast<std::size_t>((row - 1) * kColumns + column - 1);
}

void put(Frame& f, int row, int column, std::uint8_t ch, std::uint8_t attr = 0x07) {
  f[index(row, column)] = Cell{ch, attr};
}

void mark_rows(Written& w, int top, int bottom) {
  for (std::size_t i = index(top, 1); i < index(bottom + 1, 1); ++i) w[i] = true;
}

// The terminal's control sequences in `out`: each one's parameters and final byte.
struct Sequence {
  std::string parameters;
  char final;
};
std::vector<Sequence> sequences(const std::string& out, std::string* text = nullptr) {
  std::vector<Sequence> found;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\x1b' || i + 1 >= out.size() || out[i + 1] != '[') {
      if (text) *text += out[i];
      continue;
    }
    std::size_t j = i + 2;
    while (j < out.size() && (out[j] < 0x40 || out[j] > 0x7E)) ++j;
    found.push_back({out.substr(i + 2, j - i - 2), j < out.size() ? out[j] : '\0'});
    i = j;
  }
  return found;
}

Written all_written() {
  Written w;
  w.set();
  return w;
}

std::string render(FrameRenderer& r, const Frame& f, io::Size size = kFull, Position cursor = {1, 1},
                   CursorShape shape = CursorShape::hidden, const Written& written = all_written()) {
  std::string out;
  r.render(f, written, cursor, shape, size, out);
  return out;
}

TEST(FrameRenderer, UnchangedFrameSendsNothingAndOneCellSendsOnlyItself) {
  FrameRenderer r;
  Frame f = blank(0x1F);
  EXPECT_GT(render(r, f).size(), 2000u);
  EXPECT_EQ(render(r, f), "");
  put(f, 5, 10, 'X', 0x1F);
  EXPECT_EQ(render(r, f), "\x1b[5;10HX\x1b[H");
  EXPECT_EQ(render(r, f), "");
  // Two cells on one row with unchanged cells between: a short move forward.
  put(f, 7, 3, 'a', 0x1F);
  put(f, 7, 9, 'b', 0x1F);
  EXPECT_EQ(render(r, f), "\x1b[7;3Ha\x1b[5Cb\x1b[H");
}

TEST(FrameRenderer, ColoursAsAnsiAndAsCgaRgb) {
  struct Case {
    std::uint8_t attr;
    std::string ansi, rgb;
  };
  const Case cases[] = {
      {0x07, "37;40", "38;2;170;170;170;48;2;0;0;0"},
      {0x1E, "93;44", "38;2;255;255;85;48;2;0;0;170"},   // yellow on blue
      {0x4F, "97;41", "38;2;255;255;255;48;2;170;0;0"},  // bright white on red
      {0x70, "30;47", "38;2;0;0;0;48;2;170;170;170"},
      {0x06, "33;40", "38;2;170;85;0;48;2;0;0;0"},  // brown
      {0x19, "94;44", "38;2;85;85;255;48;2;0;0;170"},
      {0x63, "36;43", "38;2;0;170;170;48;2;170;85;0"},
      {0x8C, "91;40;5", "38;2;255;85;85;48;2;0;0;0;5"},  // blinking light red
  };
  for (const Case& c : cases) {
    for (bool truecolor : {false, true}) {
      FrameRenderer r(truecolor);
      const std::string out = render(r, blank(c.attr));
      const std::string sgr = "\x1b[0;" + (truecolor ? c.rgb : c.ansi) + "m";
      EXPECT_NE(out.find(sgr), std::string::npos) << int(c.attr) << " truecolor " << truecolor;
      // One attribute for the whole screen: the colours go out once.
      EXPECT_EQ(out.find("m", out.find(sgr) + sgr.size()), std::string::npos) << int(c.attr);
    }
  }
}

TEST(FrameRenderer, AttributeChangesSendOnlyWhatChanged) {
  FrameRenderer r;
  Frame f = blank(0x07);
  render(r, f);
  put(f, 1, 1, 'a', 0x0E);  // foreground only
  put(f, 1, 2, 'b', 0x1E);  // then background only
  put(f, 1, 3, 'c', 0x9E);  // then blink on
  put(f, 1, 4, 'd', 0x1E);  // and off again
  EXPECT_EQ(render(r, f), "\x1b[93ma\x1b[44mb\x1b[5mc\x1b[25md\x1b[H");
}

TEST(FrameRenderer, EveryByteIsItsGlyphAndNoControlByteReachesTheTerminal) {
  FrameRenderer r;
  Frame f = blank();
  for (int b = 0; b < 256; ++b) put(f, 1 + b / 80, 1 + b % 80, static_cast<std::uint8_t>(b));
  const std::string out = render(r, f);
  for (unsigned char c : out) EXPECT_TRUE(c >= 0x20 || c == 0x1B) << int(c);
  EXPECT_NE(out.find(" \xE2\x98\xBA\xE2\x98\xBB"), std::string::npos);  // 0 as a blank, then 1 and 2
  EXPECT_NE(out.find("~\xE2\x8C\x82\xC3\x87"), std::string::npos);      // 0x7E, the house 0x7F, 0x80
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string glyphs = cp437::to_utf8_glyphs(all);
  // The 256 glyphs stand in order, each row's after a move to the row.
  std::string shown;
  sequences(out, &shown);
  EXPECT_EQ(shown.substr(0, glyphs.size()), glyphs);
}

TEST(FrameRenderer, NothingIsWrittenAfterTheLastColumnWithoutAMove) {
  FrameRenderer r;
  Frame f = blank();
  render(r, f, kFull, {25, 81});
  put(f, 25, 79, 'Y');
  put(f, 25, 80, 'Z');
  put(f, 25, 1, 'A');
  // Column 81 shows the cursor in column 80.
  EXPECT_EQ(render(r, f, kFull, {25, 81}), "\x1b[25HA\x1b[77CYZ\x1b[25;80H");
  // On a wider terminal column 80 is no edge.
  FrameRenderer wide;
  render(wide, blank(), {25, 100});
  const std::string out = render(wide, f, {25, 100}, {25, 81});
  EXPECT_EQ(out, "\x1b[25H\x1b[0;37;40mA\x1b[77CYZ\x1b[25;80H");
}

TEST(FrameRenderer, SmallTerminalShowsWhatFitsAndSaysWhatItNeeds) {
  FrameRenderer r;
  Frame f = blank();
  for (int row = 1; row <= kRows; ++row) put(f, row, 80, '#');
  const io::Size small{20, 60};
  const std::string out = render(r, f, small, {25, 81});
  EXPECT_NE(out.find("Dieses Programm braucht 80 x 25 Zeichen"), std::string::npos);
  EXPECT_EQ(out.find('#'), std::string::npos);
  for (const Sequence& q : sequences(out)) {
    if (q.final != 'H') continue;
    const std::size_t semicolon = q.parameters.find(';');
    EXPECT_LE(q.parameters.empty() ? 1 : std::stoi(q.parameters), 20) << q.parameters;
    if (semicolon != std::string::npos) {
      EXPECT_LE(std::stoi(q.parameters.substr(semicolon + 1)), 60) << q.parameters;
    }
  }
  // The cursor stays in what is shown, above the message.
  EXPECT_TRUE(out.ends_with("\x1b[19;60H"));
  EXPECT_EQ(render(r, f, small, {25, 81}), "");
  // Grown to full size: everything again, the message row covered by cells.
  const std::string grown = render(r, f, kFull);
  EXPECT_EQ(grown.find("Dieses"), std::string::npos);
  EXPECT_EQ(std::count(grown.begin(), grown.end(), '#'), kRows);
}

TEST(FrameRenderer, WhatLiesOutsideTheScreenIsBlankedOnRepaint) {
  FrameRenderer r;
  const Frame f = blank(0x1F);
  const std::string large = render(r, f, {30, 100});
  EXPECT_NE(large.find("\x1b[0m\x1b[1;81H\x1b[K\x1b[2;81H\x1b[K"), std::string::npos);
  EXPECT_NE(large.find("\x1b[25;81H\x1b[K\x1b[26H\x1b[J"), std::string::npos);
  EXPECT_EQ(render(r, f, {30, 100}), "");
  // Too narrow: the rows below the screen are blanked and the last one has the message.
  const std::string narrow = render(r, f, {30, 70});
  EXPECT_NE(narrow.find("\x1b[26H\x1b[J\x1b[30H"), std::string::npos);
  // Wide enough again: the message goes.
  const std::string grown = render(r, f, {30, 80});
  EXPECT_NE(grown.find("\x1b[26H\x1b[J"), std::string::npos);
  EXPECT_EQ(grown.find("Dieses"), std::string::npos);
}

TEST(FrameRenderer, CellsTheProgramHasNotWrittenAreNeverSent) {
  FrameRenderer r;
  Frame f = blank();
  Written w;
  put(f, 2, 2, 'X', 0x1E), w[index(2, 2)] = true;
  put(f, 2, 3, 'Y', 0x1E), w[index(2, 3)] = true;
  const std::string only_those = "\x1b[?25l\x1b[2;2H\x1b[0;93;44mXY\x1b[H";
  EXPECT_EQ(render(r, f, kFull, {1, 1}, CursorShape::hidden, w), only_those);
  r.invalidate();  // after a child program: still only those
  EXPECT_EQ(render(r, f, kFull, {1, 1}, CursorShape::hidden, w), only_those);

  // A larger terminal: beside a row only once the row is the program's, below only once
  // the whole screen is.
  const io::Size large{30, 100};
  std::string out = render(r, f, large, {1, 1}, CursorShape::hidden, w);
  EXPECT_NE(out.find("XY"), std::string::npos);
  EXPECT_EQ(out.find('K'), std::string::npos) << out;
  EXPECT_EQ(out.find('J'), std::string::npos) << out;
  mark_rows(w, 1, 1);
  EXPECT_EQ(render(r, f, large, {1, 1}, CursorShape::hidden, w),
            "\x1b[37;40m" + std::string(80, ' ') + "\x1b[0m\x1b[K\x1b[H");
  w.set();
  out = render(r, f, large, {1, 1}, CursorShape::hidden, w);
  EXPECT_NE(out.find("\x1b[2;81H\x1b[K"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[26H\x1b[J"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b[1;81H"), std::string::npos) << out;
  EXPECT_EQ(render(r, f, large, {1, 1}, CursorShape::hidden, w), "");

  // The message of a small terminal goes when it grows, though the cells under it are the shell's.
  FrameRenderer s;
  const Written none;
  EXPECT_NE(render(s, f, {20, 60}, {1, 1}, CursorShape::hidden, none).find("Dieses"), std::string::npos);
  out = render(s, f, kFull, {1, 1}, CursorShape::hidden, none);
  EXPECT_EQ(out, "\x1b[0m\x1b[20H\x1b[2K\x1b[H");
}

TEST(FrameRenderer, AScrollOverUnwrittenCellsIsLeftToTheTerminal) {
  struct Scroll {
    int top, bottom;
  };
  struct Case {
    std::vector<Scroll> scrolls;
    io::Size size;
    std::string sent;  // before the cursor goes home
  };
  const std::string lf24(24, '\n');
  const Case cases[] = {
      {{{1, 24}, {1, 24}}, kFull, "\x1b[0m\x1b[1;24r\x1b[24H\n\n\x1b[r"},
      {std::vector<Scroll>(30, {1, 24}), kFull, "\x1b[0m\x1b[1;24r\x1b[24H" + lf24 + "\x1b[r"},
      {{{1, 24}, {1, 25}}, kFull, "\x1b[0m\x1b[1;24r\x1b[24H\n\x1b[r\x1b[0m\x1b[1;25r\x1b[25H\n\x1b[r"},
      {{{3, 24}}, {40, 120}, "\x1b[0m\x1b[3;24r\x1b[24H\n\x1b[r"},
      {{{1, 25}}, {20, 60}, "\x1b[0m\x1b[1;19r\x1b[19H\n\x1b[r"},  // above the message row
      {{{5, 5}, {0, 30}}, kFull, ""},                              // one row, or off the screen
  };
  for (const Case& c : cases) {
    FrameRenderer r;
    const Written none;
    render(r, blank(), c.size, {1, 1}, CursorShape::hidden, none);
    for (const Scroll& s : c.scrolls) r.scroll_up(s.top, s.bottom);
    EXPECT_EQ(render(r, blank(), c.size, {1, 1}, CursorShape::hidden, none),
              c.sent + (c.sent.empty() ? "" : "\x1b[H"))
        << c.scrolls.size() << " from " << c.scrolls[0].top;
  }

  // What the terminal moved is not sent again: after two scrolls of rows 1 to 24, only
  // the two blank rows scrolled in.
  FrameRenderer r;
  Frame f = blank();
  Written w;
  mark_rows(w, 1, 3);
  for (int row = 1; row <= 3; ++row) put(f, row, 1, static_cast<std::uint8_t>('0' + row));
  render(r, f, kFull, {1, 1}, CursorShape::hidden, w);
  Frame g = blank();
  Written v;
  mark_rows(v, 1, 1), mark_rows(v, 23, 24);
  put(g, 1, 1, '3');
  r.scroll_up(1, 24);
  r.scroll_up(1, 24);
  const std::string row(80, ' ');
  EXPECT_EQ(render(r, g, kFull, {1, 1}, CursorShape::hidden, v),
            "\x1b[0m\x1b[1;24r\x1b[24H\n\n\x1b[r\x1b[23H\x1b[0;37;40m" + row + "\x1b[24H" + row + "\x1b[H");
}

TEST(FrameRenderer, CursorShapesAndMoves) {
  FrameRenderer r;
  const Frame f = blank();
  const std::string first = render(r, f, kFull, {3, 4}, CursorShape::normal);
  EXPECT_TRUE(first.starts_with("\x1b[?25l"));
  EXPECT_TRUE(first.ends_with("\x1b[3;4H\x1b[4 q\x1b[?25h"));
  EXPECT_EQ(render(r, f, kFull, {3, 4}, CursorShape::normal), "");
  EXPECT_EQ(render(r, f, kFull, {3, 4}, CursorShape::insert), "\x1b[2 q");
  EXPECT_EQ(render(r, f, kFull, {3, 9}, CursorShape::insert), "\x1b[5C");
  EXPECT_EQ(render(r, f, kFull, {3, 9}, CursorShape::hidden), "\x1b[?25l");
  EXPECT_EQ(render(r, f, kFull, {3, 9}, CursorShape::insert), "\x1b[?25h");
  // Cells change under a visible cursor: it hides while they are written.
  Frame g = f;
  put(g, 1, 1, 'x');
  EXPECT_EQ(render(r, g, kFull, {3, 9}, CursorShape::insert), "\x1b[?25l\x1b[Hx\x1b[3;9H\x1b[?25h");
  r.invalidate();
  const std::string again = render(r, g, kFull, {3, 9}, CursorShape::insert);
  EXPECT_EQ(again.size(),
            first.size() - std::string("\x1b[3;4H\x1b[4 q").size() + std::string("\x1b[3;9H\x1b[2 q").size());
}

}  // namespace
}  // namespace pc
