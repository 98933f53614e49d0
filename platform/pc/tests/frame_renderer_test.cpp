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

void put(Frame& f, int row, int column, std::uint8_t ch, std::uint8_t attr = 0x07) {
  f[static_cast<std::size_t>((row - 1) * kColumns + column - 1)] = Cell{ch, attr};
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

std::string render(FrameRenderer& r, const Frame& f, io::Size size = kFull, Position cursor = {1, 1},
                   CursorShape shape = CursorShape::hidden) {
  std::string out;
  r.render(f, cursor, shape, size, out);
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
