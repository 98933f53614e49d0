#include "console/text.h"

#include <string>
#include <vector>

#include "console/tests/channels_support.h"

namespace console {
namespace {

using console_test::raised;

constexpr int kRaises5 = -5;  // expected result: run-time error 5 instead of a value

Text t(const std::string& bytes) {
  return Text{bytes};
}

TEST(TextFind, FollowsItsRulesAtEveryBound) {
  struct Case {
    int start;
    std::string text, search;
    int expected;
  };
  const std::vector<Case> cases = {
      {1, "~", "~", 1},       {2, "~", "~", 0},
      {1, "", "", 0},         {1, "", "a", 0},
      {5, "", "", 0},         {1, "abc", "", 1},
      {3, "abc", "", 3},      {4, "abc", "", 0},
      {1, "abcabc", "bc", 2}, {3, "abcabc", "bc", 5},
      {5, "abcabc", "bc", 5}, {6, "abcabc", "bc", 0},
      {1, "ab", "abc", 0},    {2, "aaa", "aa", 2},
      {3, "aaa", "aa", 0},    {1, "abc", "abc", 1},
      {1, "abc", "C", 0},     {1, std::string("a\0b", 3), std::string("\0", 1), 2},
      {32767, "abc", "a", 0}, {0, "abc", "a", kRaises5},
      {-1, "", "", kRaises5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.search + " from " + std::to_string(c.start));
    if (c.expected == kRaises5) {
      EXPECT_EQ(raised([&] { text_find(c.start, t(c.text), t(c.search)); }), 5);
    } else {
      EXPECT_EQ(text_find(c.start, t(c.text), t(c.search)), c.expected);
    }
  }
}

TEST(TextMid, FollowsItsRulesAtEveryBound) {
  struct Case {
    std::string text;
    int start, count;
    std::string expected;
    bool raises5 = false;
  };
  const std::vector<Case> cases = {
      {"abcde", 6, 1, ""},
      {"abcde", 5, 32767, "e"},
      {"abcde", 1, 32767, "abcde"},
      {"abcde", 2, 3, "bcd"},
      {"abcde", 2, 0, ""},
      {"abcde", 4, 9, "de"},
      {"", 1, 1, ""},
      {"abcde", 32767, 1, ""},
      {"abcde", 0, 1, "", true},
      {"abcde", 1, -1, "", true},
      {"", 0, 0, "", true},
      {"abcde", 6, -1, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " from " + std::to_string(c.start) + " count " + std::to_string(c.count));
    if (c.raises5) {
      EXPECT_EQ(raised([&] { text_mid(t(c.text), c.start, c.count); }), 5);
    } else {
      EXPECT_EQ(text_mid(t(c.text), c.start, c.count).bytes(), c.expected);
    }
  }
}

TEST(TextLeft, FollowsItsRulesAtEveryBound) {
  struct Case {
    std::string text;
    int count;
    std::string expected;
    bool raises5 = false;
  };
  const std::vector<Case> cases = {
      {"abc", 0, ""}, {"abc", 2, "ab"}, {"abc", 3, "abc"},     {"abc", 99, "abc"},
      {"", 0, ""},    {"", 5, ""},      {"abc", -1, "", true}, {"", -32768, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " count " + std::to_string(c.count));
    if (c.raises5) {
      EXPECT_EQ(raised([&] { text_left(t(c.text), c.count); }), 5);
    } else {
      EXPECT_EQ(text_left(t(c.text), c.count).bytes(), c.expected);
    }
  }
}

TEST(TextEqual, ComparesLengthAndEveryByte) {
  struct Case {
    std::string a, b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"a", "a ", false},
      {"", "", true},
      {"abc", "abc", true},
      {"abc", "abd", false},
      {"a", "A", false},
      {"\x84", "\x8e", false},  // ä and Ä are different bytes
      {std::string("a\0", 2), "a", false},
      {"\xff\x01", "\xff\x01", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " = " + c.b);
    EXPECT_EQ(text_equal(t(c.a), t(c.b)), c.equal ? kTrue : kFalse);
    EXPECT_EQ(text_equal(t(c.b), t(c.a)), c.equal ? kTrue : kFalse);
  }
}

TEST(Text, KeepsWithinItsLength) {
  const std::string longest(Text::kMaxLength, 'x');
  EXPECT_EQ(text_length(t(longest)), 32767);
  EXPECT_EQ(raised([&] { Text{longest + "x"}; }), 14);
  EXPECT_EQ(text_concat(t(longest.substr(1)), t("y")).bytes(), longest.substr(1) + "y");
  EXPECT_EQ(raised([&] { text_concat(t(longest), t("y")); }), 5);
  EXPECT_EQ(raised([&] { text_concat(t("y"), t(longest)); }), 5);
  EXPECT_EQ(text_concat(t(longest), t("")).bytes(), longest);
  EXPECT_EQ(text_concat(t("ab"), t("cd")).bytes(), "abcd");
}

TEST(Text, MakesOneByteFromACode) {
  EXPECT_EQ(text_from_code(0).bytes(), std::string(1, '\0'));
  EXPECT_EQ(text_from_code(27).bytes(), "\x1b");
  EXPECT_EQ(text_from_code(255).bytes(), "\xff");
  EXPECT_EQ(raised([] { text_from_code(-1); }), 5);
  EXPECT_EQ(raised([] { text_from_code(256); }), 5);
}

TEST(Text, IsAValue) {
  Text source{"Pfad"};
  Text variable;
  text_assign(source, variable);
  text_assign(t("anders"), source);
  EXPECT_EQ(variable.bytes(), "Pfad");
  EXPECT_EQ(source.bytes(), "anders");
  text_assign(variable, variable);
  EXPECT_EQ(variable.bytes(), "Pfad");
  text_release(variable);
  EXPECT_TRUE(variable.empty());
  EXPECT_EQ(text_length(variable), 0);
  EXPECT_EQ(Text{"Wähle"_cp437}.bytes(), "W\x84hle");
}

}  // namespace
}  // namespace console
