#include <string>

#include "console/tests/channels_support.h"
#include "platform/cp437/cp437.h"
#include "tests/support/run_program.h"

namespace console {
namespace {

using ChannelsEndTest = console_test::ChannelTest;

TEST_F(ChannelsEndTest, EverythingPrintedBeforeAnErrorIsInItsFile) {
  const test_support::Outcome r =
      test_support::run_program({.argv = {CHANNELS_END_PROBE}, .cwd = folder.path()});
  EXPECT_EQ(r.exit_code, 1) << r.describe();

  std::string expected;
  for (int i = 1; i <= 100; ++i) expected += "Zeile " + std::to_string(i) + "\r\n";
  EXPECT_EQ(folder.read("ende.txt"), expected);
  EXPECT_EQ(folder.read("zwei.txt"), "nur eine\r\n");
  EXPECT_NE(r.out.find(std::string{"Unzulässiger Funktionsaufruf"_cp437.view()}), std::string::npos)
      << r.describe();
}

}  // namespace
}  // namespace console
