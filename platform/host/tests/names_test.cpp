#include "platform/host/names.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownName, Cp437WithQuestionMarksForWhatItLacksAndForControlCodes) {
  struct Case {
    const char* what;
    std::string host;
    std::string shown;
  };
  const Case cases[] = {
      {"umlauts", "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f", "\x84\x94\x81\xe1"},
      {"a euro sign has no CP437 code",
       "a\xe2\x82\xac"
       "b",
       "a?b"},
      {"a byte that is no UTF-8", "bad\xff", "bad?"},
      {"an arrow whose code is Ctrl-Z",
       "b\xe2\x86\x92"
       "c.txt",
       "b?c.txt"},
      {"a note whose code is CR", "\xe2\x99\xaanote.txt", "?note.txt"},
      {"a left arrow whose code is ESC", "\xe2\x86\x90[2J\xe2\x86\x90[31mred", "?[2J?[31mred"},
      {"a house whose code is 127", "\xe2\x8c\x82", "?"},
      {"the control codes themselves",
       "a\x1b"
       "b\tc\nd\x7f",
       "a?b?c?d?"},
      {"box drawing stays", "\xe2\x95\x90", "\xcd"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::shown_name(c.host), c.shown) << c.what;
}

}  // namespace
