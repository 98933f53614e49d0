// The screen's operations refuse arguments out of range with run-time error 5, before any
// terminal is needed.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "console/screen.h"
#include "console/tests/raised.h"

namespace console {
namespace {

using console_test::raised;

TEST(ScreenArguments, ArgumentsOutOfRangeAreError5) {
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"colours without any argument", [] { screen_set_colours(kKeep, kKeep, kKeep); }},
      {"foreground 32", [] { screen_set_colours(32); }},
      {"foreground -1", [] { screen_set_colours(-1); }},
      {"background 16", [] { screen_set_colours(kKeep, 16); }},
      {"border 16", [] { screen_set_colours(kKeep, kKeep, 16); }},
      {"a size the display lacks", [] { screen_set_size(40, 25); }},
      {"rows only", [] { screen_set_size(kKeep, 50); }},
      {"row 0", [] { screen_locate(0); }},
      {"row 26", [] { screen_locate(26); }},
      {"column 0", [] { screen_locate(kKeep, 0); }},
      {"column 81", [] { screen_locate(kKeep, 81); }},
      {"cursor 2", [] { screen_locate(kKeep, kKeep, 2); }},
      {"scan line 32", [] { screen_locate(kKeep, kKeep, kKeep, 32); }},
      {"last scan line without a first", [] { screen_locate(kKeep, kKeep, kKeep, kKeep, 7); }},
  };
  for (const auto& [what, operation] : cases) EXPECT_EQ(raised(operation), 5) << what;
  EXPECT_EQ(raised([] { screen_set_size(80, 25); }), 0);
  EXPECT_EQ(raised([] { screen_set_size(kKeep, kKeep); }), 0);
}

}  // namespace
}  // namespace console
