// The program's end: the end actions after the main routine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/program.h"

namespace console {
namespace {

std::vector<std::string> ran;

TEST(ProgramEnd, EndActionsRunAfterTheMainRoutineInTheOrderRegistered) {
  program_at_end([] { ran.push_back("first"); });
  program_at_end([] { ran.push_back("second"); });
  EXPECT_EQ(program_start([] { ran.push_back("main"); }), 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"main", "first", "second"}));
}

}  // namespace
}  // namespace console
