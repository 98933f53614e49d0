// mutari's start beside a bare window of the toolkit: the time from starting the program to
// its window being mapped, and the program's peak memory, on an Xvfb of its own with a
// private CUPS server of two printers. The two run alternately, so that both meet the same
// load. Goals: mutari within 60 ms and 20 MB, and within 1.3 times the bare window's time and
// memory (the medians of the ratios of each pair of runs).
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/private_cups.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

namespace {

constexpr int kRuns = 15;
constexpr double kGoalMilliseconds = 60;
constexpr double kGoalMegabytes = 20;
constexpr double kGoalRatio = 1.3;

// Waits for the map of a top-level window named `title`; its id, or 0 after 10 s.
Window wait_for_map(Display* display, const char* title) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify) continue;
      char* name = nullptr;
      const bool found =
          XFetchName(display, event.xmap.window, &name) && name && std::strcmp(name, title) == 0;
      if (name) XFree(name);
      if (found) return event.xmap.window;
    }
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 100);
  }
  return 0;
}

struct Start {
  double milliseconds;
  double megabytes;
};

// One run: started, mapped, ended with Escape. False when the window did not appear.
bool run_once(const test_support::Xvfb& xvfb, Display* display, const test_support::Program& program,
              const char* title, Start& start) {
  const auto begin = std::chrono::steady_clock::now();
  test_support::RunningProgram running(program);
  const Window window = wait_for_map(display, title);
  const auto mapped = std::chrono::steady_clock::now();
  if (!window) {
    std::fprintf(stderr, "%s did not appear\n", title);
    return false;
  }
  start.milliseconds = std::chrono::duration<double, std::milli>(mapped - begin).count();
  xvfb.key(std::to_string(window), "Escape");
  start.megabytes = running.wait().peak_kilobytes / 1024.0;
  return true;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

const char* verdict(bool met) {
  return met ? "goal met" : "goal missed";
}

}  // namespace

int main() {
  test_support::Xvfb xvfb(1024, 768);
  test_support::PrivateCups cups;
  cups.add_printer("alpha");
  cups.add_printer("beta", true);

  // Put, not appended: an inherited DISPLAY or CUPS_SERVER would otherwise win.
  test_support::Program mutari{.argv = {MUTARI_PATH}, .env = cups.env(), .unset_env = cups.unset_env()};
  mutari.env.push_back(xvfb.env());
  const test_support::Program bare{.argv = {BARE_WINDOW_PATH}, .env = {xvfb.env()}};

  Display* display = XOpenDisplay(xvfb.display().c_str());
  if (!display) return 1;
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  std::vector<double> times, peaks, bare_times, bare_peaks, time_ratios, memory_ratios;
  for (int run = 0; run < kRuns; ++run) {
    Start dialog{}, window{};
    // Each goes first in every other pair.
    const bool mutari_first = run % 2 == 0;
    if (mutari_first && !run_once(xvfb, display, mutari, "Druckeinrichtung", dialog)) return 1;
    if (!run_once(xvfb, display, bare, "Leeres Fenster", window)) return 1;
    if (!mutari_first && !run_once(xvfb, display, mutari, "Druckeinrichtung", dialog)) return 1;
    times.push_back(dialog.milliseconds);
    peaks.push_back(dialog.megabytes);
    bare_times.push_back(window.milliseconds);
    bare_peaks.push_back(window.megabytes);
    time_ratios.push_back(dialog.milliseconds / window.milliseconds);
    memory_ratios.push_back(dialog.megabytes / window.megabytes);
  }
  XCloseDisplay(display);

  const double time = median(times), peak = *std::max_element(peaks.begin(), peaks.end());
  const double time_ratio = median(time_ratios), memory_ratio = median(memory_ratios);
  const bool time_met = time <= kGoalMilliseconds, peak_met = peak <= kGoalMegabytes;
  const bool time_ratio_met = time_ratio <= kGoalRatio, memory_ratio_met = memory_ratio <= kGoalRatio;
  std::printf("%d alternating runs of mutari and a bare toolkit window\n", kRuns);
  std::printf(
      "mutari start to dialog mapped: median %.1f ms (min %.1f, max %.1f); goal at most %.0f ms: %s\n", time,
      *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
      kGoalMilliseconds, verdict(time_met));
  std::printf("bare window start to mapped: median %.1f ms\n", median(bare_times));
  std::printf("mutari against the bare window, time: median ratio %.2f; goal at most %.1f: %s\n", time_ratio,
              kGoalRatio, verdict(time_ratio_met));
  std::printf("mutari peak memory: %.1f MB (largest); goal at most %.0f MB: %s\n", peak, kGoalMegabytes,
              verdict(peak_met));
  std::printf("bare window peak memory: %.1f MB (largest)\n",
              *std::max_element(bare_peaks.begin(), bare_peaks.end()));
  std::printf("mutari against the bare window, memory: median ratio %.2f; goal at most %.1f: %s\n",
              memory_ratio, kGoalRatio, verdict(memory_ratio_met));
  return time_met && peak_met && time_ratio_met && memory_ratio_met ? 0 : 2;
}
