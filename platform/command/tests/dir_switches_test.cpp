// DIR's table of switches says what DIR's own reading of them takes: the print job builder
// goes by the table to tell a path's switches from its name.
#include "platform/command/dir_switches.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dir_syntax/dir_switches.h"

namespace command {
namespace {

TEST(DirSwitches, TheTableTakesWhatDirTakesAndNothingElse) {
  const struct {
    const char* word;
    bool is_switch;
  } cases[] = {
      {"/S", true},    {"/s", true},     {"/-C", true},   {"/S/B", true},  {"/W/L/P", true},
      {"/A", true},    {"/A:D", true},   {"/a:-h", true}, {"/ADH", true},  {"/A:-", false},
      {"/O", true},    {"/O:GNE", true}, {"/O-S", true},  {"/o:-d", true}, {"/O:X", false},
      {"/A:X", false}, {"/X", false},    {"/SB", false},  {"/-A", false},  {"/S/X", false},
      {"/Ä", false},   {"/-", false},    {"/C:", false},  {"/S/", false},  {"/-O", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    DirOptions options;
    std::string bad;
    const bool dir_takes = read_switches(c.word, options, bad) == SwitchVerdict::taken;
    EXPECT_EQ(dir_takes, c.is_switch);
    EXPECT_EQ(dir_syntax::is_switch_word(c.word), c.is_switch);
  }
  // Every switch of the table is one that DIR takes, on and off.
  for (const auto& s : dir_syntax::kFlagSwitches) {
    for (const std::string& word : {std::string("/") + s.letter, std::string("/-") + s.letter}) {
      SCOPED_TRACE(word);
      DirOptions options;
      std::string bad;
      EXPECT_EQ(read_switches(word, options, bad), SwitchVerdict::taken);
      EXPECT_TRUE(dir_syntax::is_switch_word(word));
    }
  }
}

}  // namespace
}  // namespace command
