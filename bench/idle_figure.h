// The figure of a wait for a key without a key, as both idle benchmarks print it: the share
// of a core and the wakeups a second, each beside its goal with its verdict.
#pragma once

#include <cstdio>

namespace bench {

// `what` names the wait; `us` is its processor time and `wakeups` its sleeps that ended, over
// `seconds`.
inline void print_idle_figure(const char* what, double seconds, long us, long wakeups) {
  const double share = 100.0 * static_cast<double>(us) / (seconds * 1e6);
  const double per_second = static_cast<double>(wakeups) / seconds;
  std::printf(
      "%s for %.0f s: %ld us of processor time, %.4f %% of a core (goal <= 0.02 %%: %s); %ld wakeups, %.2f a "
      "second (goal <= 1, aim 0: %s)\n",
      what, seconds, us, share, share <= 0.02 ? "met" : "NOT met", wakeups, per_second,
      per_second <= 1.0 ? "met" : "NOT met");
}

}  // namespace bench
