// mutari's start: the time from starting the program to its dialog being mapped, and the
// program's peak memory, on an Xvfb of its own with a private CUPS server of two printers.
// Goals: at most 60 ms and 20 MB.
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

}  // namespace

int main() {
  test_support::Xvfb xvfb(1024, 768);
  test_support::PrivateCups cups;
  cups.add_printer("alpha");
  cups.add_printer("beta", true);

  // Put, not appended: an inherited DISPLAY or CUPS_SERVER would otherwise win.
  test_support::Program mutari{.argv = {MUTARI_PATH}, .env = cups.env(), .unset_env = cups.unset_env()};
  mutari.env.push_back(xvfb.env());

  Display* display = XOpenDisplay(xvfb.display().c_str());
  if (!display) return 1;
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  std::vector<double> milliseconds;
  long peak_kilobytes = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    test_support::RunningProgram program(mutari);
    const Window dialog = wait_for_map(display, "Druckeinrichtung");
    const auto mapped = std::chrono::steady_clock::now();
    if (!dialog) {
      std::fprintf(stderr, "the dialog did not appear\n");
      return 1;
    }
    milliseconds.push_back(std::chrono::duration<double, std::milli>(mapped - start).count());
    xvfb.key(std::to_string(dialog), "Escape");
    peak_kilobytes = std::max(peak_kilobytes, program.wait().peak_kilobytes);
  }
  XCloseDisplay(display);

  std::sort(milliseconds.begin(), milliseconds.end());
  const double median = milliseconds[milliseconds.size() / 2];
  const double peak_megabytes = peak_kilobytes / 1024.0;
  std::printf(
      "mutari start to dialog mapped: median %.1f ms, min %.1f ms, max %.1f ms over %d runs (goal %.0f ms)\n",
      median, milliseconds.front(), milliseconds.back(), kRuns, kGoalMilliseconds);
  std::printf("mutari peak memory: %.1f MB (goal %.0f MB)\n", peak_megabytes, kGoalMegabytes);
  const bool met = median <= kGoalMilliseconds && peak_megabytes <= kGoalMegabytes;
  std::printf("%s\n", met ? "goals met" : "goals NOT met");
  return met ? 0 : 2;
}
