// The program runner that the tests stand on: what goes in, what comes out, and the bound.
#include "tests/support/run_program.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/temp_folder.h"

namespace test_support {
namespace {

using namespace std::chrono_literals;

Program shell(const std::string& script) {
  return {.argv = {"sh", "-c", script}};
}

// Whether the process runs: it exists and has not ended (a zombie has, waiting to be reaped).
bool alive(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");  // empty once gone
  const auto end_of_name = stat.rfind(')');
  return end_of_name != std::string::npos && stat.size() > end_of_name + 2 && stat[end_of_name + 2] != 'Z';
}

// A killed process ends once the signal reaches it: waits for that, within a bound.
bool ends(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (alive(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(RunProgram, GivesTheExitCodeAndBothOutputsForWhatGoesIn) {
  TempFolder folder;
  ASSERT_EQ(::setenv("RUN_PROGRAM_TEST_GONE", "da", 1), 0);
  struct Case {
    const char* what;
    Program program;
    int exit_code;
    std::string out, err;
  };
  Case cases[] = {
      {"exit code and outputs apart", shell("echo aus; echo fehler >&2; exit 3"), 3, "aus\n", "fehler\n"},
      {"a signal", shell("kill -TERM $$"), 128 + SIGTERM, "", ""},
      {"no input", shell("cat; echo ende"), 0, "ende\n", ""},
      {"input as a regular file", shell("test -f /dev/stdin && cat"), 0, "eins\nzwei", ""},
      {"the working folder", shell("pwd"), 0, folder.path().string() + "\n", ""},
      {"the environment", shell("echo \"$NEU ${RUN_PROGRAM_TEST_GONE-weg}\""), 0, "1 weg\n", ""},
      {"a missing program as the shell says it", shell("exec /nirgends/prog 2>/dev/null"), 127, "", ""},
  };
  cases[3].program.input = "eins\nzwei";
  cases[4].program.cwd = folder.path();
  cases[5].program.env = {"NEU=1"};
  cases[5].program.unset_env = {"RUN_PROGRAM_TEST_*"};
  for (const Case& c : cases) {
    const Outcome r = run_program(c.program);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what << "\n" << r.describe();
    EXPECT_FALSE(r.timed_out) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
  }
  ::unsetenv("RUN_PROGRAM_TEST_GONE");
  EXPECT_THROW(run_program({.argv = {"/nirgends/prog"}}), std::runtime_error);
}

TEST(RunProgram, TheBoundEndsTheProgramAndWhatItStartedAndKeepsWhatCameSoFar) {
  Program program = shell("sleep 30 & echo $!; wait");
  program.timeout = 300ms;
  const auto start = std::chrono::steady_clock::now();
  const Outcome r = run_program(program);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_TRUE(r.timed_out) << r.describe();
  EXPECT_EQ(r.exit_code, -1);
  ASSERT_FALSE(r.out.empty());
  EXPECT_TRUE(ends(std::stoi(r.out))) << "the sleep it started still runs";
}

TEST(RunProgram, AServerThatLetGoOfTheOutputsOutlivesTheProgram) {
  const Outcome r = run_program(shell("sleep 30 </dev/null >/dev/null 2>&1 & echo $!"));
  EXPECT_EQ(r.exit_code, 0) << r.describe();
  ASSERT_FALSE(r.out.empty());
  const pid_t server = std::stoi(r.out);
  EXPECT_TRUE(alive(server));
  ::kill(server, SIGKILL);
}

}  // namespace
}  // namespace test_support
