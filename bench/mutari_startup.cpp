// mutari's start: the time from starting the program to its dialog being mapped, and the
// program's peak memory, on an Xvfb of its own with a private CUPS server of two printers.
// Goals: at most 60 ms and 20 MB.
#include <X11/Xlib.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/child_environment.h"
#include "tests/support/private_cups.h"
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
  test_support::ChildEnvironment env;
  for (const std::string& name : test_support::PrivateCups::unset_env()) env.remove(name);
  for (const std::string& entry : cups.env()) env.put(entry);
  env.put(xvfb.env());
  std::vector<char*> envp = test_support::pointers(env.entries());

  Display* display = XOpenDisplay(xvfb.display().c_str());
  if (!display) return 1;
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  std::vector<double> milliseconds;
  long peak_kilobytes = 0;
  for (int run = 0; run < kRuns; ++run) {
    char* argv[] = {const_cast<char*>(MUTARI_PATH), nullptr};
    pid_t pid;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, MUTARI_PATH, nullptr, nullptr, argv, envp.data()) != 0) return 1;
    const Window dialog = wait_for_map(display, "Druckeinrichtung");
    const auto mapped = std::chrono::steady_clock::now();
    if (!dialog) {
      std::fprintf(stderr, "the dialog did not appear\n");
      return 1;
    }
    milliseconds.push_back(std::chrono::duration<double, std::milli>(mapped - start).count());
    xvfb.key(std::to_string(dialog), "Escape");
    int status;
    rusage usage;
    wait4(pid, &status, 0, &usage);
    peak_kilobytes = std::max(peak_kilobytes, usage.ru_maxrss);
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
