#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "console/tests/channels_support.h"
#include "platform/cp437/cp437.h"

namespace console {
namespace {

using ChannelsEndTest = testing::ChannelTest;

TEST_F(ChannelsEndTest, EverythingPrintedBeforeAnErrorIsInItsFile) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open("ausgabe.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(126);
    execl(CHANNELS_END_PROGRAM, CHANNELS_END_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::string expected;
  for (int i = 1; i <= 100; ++i) expected += "Zeile " + std::to_string(i) + "\r\n";
  EXPECT_EQ(read_file("ende.txt"), expected);
  EXPECT_EQ(read_file("zwei.txt"), "nur eine\r\n");
  EXPECT_NE(read_file("ausgabe.txt").find(std::string{"Unzulässiger Funktionsaufruf"_cp437.view()}),
            std::string::npos);
}

}  // namespace
}  // namespace console
