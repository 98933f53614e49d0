// The console's key poll as the menu uses it, in a tight loop on a pseudo-terminal with no
// key coming: the processor time that it costs (the poll must give the processor away).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/pty/pty_terminal.h"

int main() {
  using namespace std::chrono_literals;
  constexpr int kSeconds = 5;
  const auto results =
      std::filesystem::temp_directory_path() / ("console-bench-" + std::to_string(::getpid()));
  pty_test::Options options;
  options.env.push_back("PROBE_RESULTS=" + results.string());
  pty_test::Terminal t({CONSOLE_PROBE, "p:idle", "idle=" + std::to_string(kSeconds)}, options);
  if (t.wait_exit(std::chrono::seconds(kSeconds + 10)) != 0) {
    std::fprintf(stderr, "the probe did not end:\n%s\n", t.dump().c_str());
    return 1;
  }
  std::ifstream in(results);
  long us = -1;
  in >> us;
  std::filesystem::remove(results);
  if (us < 0) {
    std::fprintf(stderr, "the probe gave no figure\n");
    return 1;
  }
  std::printf(
      "key_poll in a tight loop for %d s without a key: %ld us of processor time, %.3f %% of a core"
      " (goal <= 0.5 %%)\n",
      kSeconds, us, 100.0 * static_cast<double>(us) / (kSeconds * 1e6));
  return 0;
}
