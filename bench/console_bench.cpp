// The console's key poll as the menu uses it, on a pseudo-terminal: the processor time that
// a tight polling loop costs with no key coming (the poll must give the processor away),
// and how soon a key typed during such a loop shows its effect on the screen.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/idle_figure.h"
#include "tests/pty/pty_terminal.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The menu's wait for a key: the probe polls in a tight loop, as the menu does, until the
// key that the bench sends after kSeconds; it counts its processor time and its wakeups
// (voluntary context switches: each sleep that ended), the key's own included. The poll's
// sleeps grow from 50 ms to a minute, so a longer wait wakes less often still.
int measure_idle() {
  constexpr int kSeconds = 10;
  const test_support::TempFolder folder;
  pty_test::Options options;
  options.env.push_back("PROBE_RESULTS=" + (folder / "results").string());
  pty_test::Terminal t({CONSOLE_PROBE, "p:idle", "idle"}, options);
  if (!t.wait_for_text(1, "idle")) {
    std::fprintf(stderr, "the probe did not start:\n%s\n", t.dump().c_str());
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
  t.send("k");
  if (t.wait_exit(10s) != 0) {
    std::fprintf(stderr, "the probe did not end:\n%s\n", t.dump().c_str());
    return 1;
  }
  std::istringstream in(folder.read("results"));
  long us = -1, wakeups = -1;
  in >> us >> wakeups;
  if (us < 0 || wakeups < 0) {
    std::fprintf(stderr, "the probe gave no figure\n");
    return 1;
  }
  bench::print_idle_figure("key_poll in a tight loop without a key", kSeconds, us, wakeups);
  return 0;
}

// From a key sent to the terminal to the screen showing what the program printed for it,
// while the program waits in key_poll: the poll's sleep must end as soon as the key comes.
int measure_latency() {
  constexpr int kKeys = 50;
  std::vector<std::string> steps = {CONSOLE_PROBE, "p:ready"};
  for (int i = 0; i < kKeys; ++i)
    steps.insert(steps.end(), {"poll", "p:[" + std::to_string(i) + "]", "at=1,1"});
  pty_test::Terminal t(steps);
  if (!t.wait_for_text(1, "ready")) {
    std::fprintf(stderr, "the probe did not start:\n%s\n", t.dump().c_str());
    return 1;
  }
  std::vector<double> ms;
  for (int i = 0; i < kKeys; ++i) {
    // Somewhere inside the poll's sleep, not right at its start.
    std::this_thread::sleep_for(std::chrono::milliseconds(7 + 13 * i % 40));
    const auto sent = Clock::now();
    t.send("k");
    if (!t.wait_for_text(1, "[" + std::to_string(i) + "]")) {
      std::fprintf(stderr, "key %d showed no effect:\n%s\n", i, t.dump().c_str());
      return 1;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
  }
  t.wait_exit();
  std::sort(ms.begin(), ms.end());
  std::printf(
      "a key during key_poll to its effect on the screen: median %.2f ms, slowest %.2f ms of %d keys"
      " (goal: a few ms)\n",
      ms[ms.size() / 2], ms.back(), kKeys);
  return 0;
}

}  // namespace

int main() {
  if (const int failed = measure_idle()) return failed;
  return measure_latency();
}
