// What needs no terminal: the item of a typed line, argument errors, the call site, the
// order of the end actions.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/detail/line_item.h"
#include "console/program.h"
#include "console/run_error.h"
#include "console/screen.h"
#include "console/tests/raised.h"

namespace console {
namespace {

using console_test::raised;

struct ItemCase {
  std::string line;
  std::optional<std::string> item;  // nothing: the line is refused
};

TEST(LineItem, ATypedLineGivesOneItemOrIsRefused) {
  const std::vector<ItemCase> cases = {
      {"", ""},
      {"   ", ""},
      {"abc", "abc"},
      {"  C:\\X  ", "C:\\X"},
      {"\t\n C:\\X", "C:\\X"},
      {"a b", "a b"},
      {"C:\\A,B", std::nullopt},
      {",", std::nullopt},
      {"abc  ,", std::nullopt},
      {"\"  a, b  \"", "  a, b  "},
      {"  \"q\"  ", "q"},
      {"\"q\"\t", "q"},
      {"\"open to the end ", "open to the end "},
      {"\"\"", ""},
      {"\"a\" b", std::nullopt},
      {"\"a\",b", std::nullopt},
      {"a\"b\"", "a\"b\""},
      {"tab\t", "tab\t"},  // only blanks are removed at the end of an unquoted item
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detail::line_item(c.line), c.item) << "line \"" << c.line << "\"";
  }
}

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

const void* call_site_of(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const RunError& e) {
    return e.call_site;
  }
  return nullptr;
}

TEST(RunErrorCallSite, NamesThePlaceOfTheCallThatFailed) {
  std::vector<const void*> sites;
  for (int i = 0; i < 2; ++i) sites.push_back(call_site_of([] { screen_locate(99); }));
  sites.push_back(call_site_of([] { screen_locate(kKeep, 99); }));
  EXPECT_NE(sites[0], nullptr);
  EXPECT_EQ(sites[0], sites[1]);
  EXPECT_NE(sites[0], sites[2]);
}

std::vector<std::string> ran;

TEST(ProgramEnd, EndActionsRunAfterTheMainRoutineInTheOrderRegistered) {
  program_at_end([] { ran.push_back("first"); });
  program_at_end([] { ran.push_back("second"); });
  EXPECT_EQ(program_start([] { ran.push_back("main"); }), 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"main", "first", "second"}));
}

}  // namespace
}  // namespace console
