// How a typed line becomes the one item that the line input returns.
#include "console/detail/line_item.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace console {
namespace {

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

}  // namespace
}  // namespace console
