#include "platform/pc/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pc/timer.h"

namespace pc {
namespace {

std::string row_chars(int row) {
  std::string s;
  for (int c = 1; c <= kColumns; ++c) s += static_cast<char>(cell(row, c).ch);
  return s;
}

TEST(Screen, ScrollAndFillTouchOnlyTheirRows) {
  fill_rows(1, kRows, 0x07);
  for (int r = 1; r <= kRows; ++r) set_cell(r, 1, {static_cast<std::uint8_t>('A' + r - 1), 0x07});
  scroll_up(3, 6, 0x1E);
  EXPECT_EQ(cell(2, 1), (Cell{'B', 0x07}));
  EXPECT_EQ(cell(3, 1), (Cell{'D', 0x07}));
  EXPECT_EQ(cell(5, 1), (Cell{'F', 0x07}));
  EXPECT_EQ(row_chars(6), std::string(80, ' '));
  EXPECT_EQ(cell(6, 80), (Cell{' ', 0x1E}));
  EXPECT_EQ(cell(7, 1), (Cell{'G', 0x07}));
  scroll_up(1, kRows, 0x07);  // the whole screen
  EXPECT_EQ(cell(1, 1).ch, 'B');
  EXPECT_EQ(cell(24, 1).ch, 'Y');
  EXPECT_EQ(cell(25, 1), (Cell{' ', 0x07}));
  fill_rows(25, 25, 0x4F);
  EXPECT_EQ(cell(25, 40), (Cell{' ', 0x4F}));
  EXPECT_EQ(cell(24, 1).ch, 'Y');
  // Outside the screen: nothing happens, and nothing is there.
  set_cell(0, 1, {'x', 0x07});
  set_cell(1, 81, {'x', 0x07});
  scroll_up(0, 26, 0x07);
  fill_rows(5, 4, 0x70);
  EXPECT_EQ(cell(26, 1), Cell{});
  EXPECT_EQ(cell(1, 1).ch, 'B');
  EXPECT_EQ(cell(10, 1), (Cell{'K', 0x07}));
}

TEST(Screen, CursorStaysOnTheScreenAndColumn81IsKept) {
  set_cursor({25, 81});
  EXPECT_EQ(cursor(), (Position{25, 81}));
  set_cursor({0, 99});
  EXPECT_EQ(cursor(), (Position{1, 81}));
}

TEST(Screen, ConsoleOutputGoesOutRawWhenOutputIsNoTerminal) {
  if (output_is_terminal()) GTEST_SKIP() << "standard output is a terminal";
  fill_rows(1, kRows, 0x07);
  set_cursor({1, 1});
  const std::string bytes = "Fehler \x84\r\n\a\x01";
  testing::internal::CaptureStdout();
  console_output(bytes.data(), bytes.size());
  flush();  // no terminal: nothing
  EXPECT_EQ(testing::internal::GetCapturedStdout(), bytes);
  EXPECT_EQ(row_chars(1), std::string(80, ' '));
}

TEST(Timer, TicksAtThePcRate) {
  const auto now = std::chrono::steady_clock::now();
  const auto day = after_ticks(1'573'040);  // 24 hours of PC ticks
  EXPECT_NEAR(std::chrono::duration<double>(day - now).count(), 86'400.0, 0.5);
  const std::uint32_t a = ticks();
  EXPECT_LE(a, ticks());
}

}  // namespace
}  // namespace pc
