// verlino on a terminal that never answers a query (a serial line, an editor's shell buffer)
// against one that answers at once: the time to the first menu, to the menu after a path
// change, and to zanview's first page. A terminal that left a query unanswered is asked
// nothing more in the run, so the silent one costs one wait at the start and no more.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/pty/pty_terminal.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRounds = 7;

struct Times {
  std::vector<double> first_menu, path_change, preview;
};

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool menu_shown(const pty_test::Terminal& t) {
  const auto cursor = t.cursor();
  return cursor.row == 23 && cursor.column == 68 && t.row_text(23).starts_with("        (F2) - Anleitung");
}

// One run of verlino: its first menu, two path changes and two previews.
bool run(bool answers, Times& times) {
  const test_support::TempFolder folder;
  std::filesystem::create_directory(folder / "a");
  std::filesystem::create_directory(folder / "b");
  pty_test::Options options;
  options.answer_queries = answers;
  options.cwd = folder.path().string();
  const char* path = std::getenv("PATH");
  options.env = {std::string("PATH=") + VERLINO_BIN_DIR + ":" + (path ? path : "/usr/bin:/bin")};
  options.unset_env = {"COMSPEC"};
  const auto started = Clock::now();
  pty_test::Terminal t({VERLINO_PATH}, options);
  if (!t.wait_until([&] { return menu_shown(t); }, 10s)) return false;
  times.first_menu.push_back(ms_since(started));
  for (const char* folder_name : {"a", "b"}) {
    t.send("1");
    if (!t.wait_until([&] { return t.cursor().row == 18 && t.cursor().column == 24; })) return false;
    const auto typed = Clock::now();
    t.send(std::string(folder_name) + "\r");
    if (!t.wait_until(
            [&] {
              return menu_shown(t) &&
                     t.row_text(6).find(std::string(" ") + folder_name + " ") != std::string::npos;
            },
            10s))
      return false;
    times.path_change.push_back(ms_since(typed));
  }
  for (int i = 0; i < 2; ++i) {
    const auto pressed = Clock::now();
    t.send("3");
    if (!t.wait_for_text(25, "Seite 1 von", 10s)) return false;
    times.preview.push_back(ms_since(pressed));
    t.send("\x1b");
    if (!t.wait_until([&] { return menu_shown(t) && t.row_text(25).find("Seite") == std::string::npos; },
                      10s))
      return false;
  }
  t.send("\x1b");
  return t.wait_exit(10s) == 0;
}

const char* verdict(bool met) {
  return met ? "met" : "NOT met";
}

}  // namespace

int main() {
  Times answering, silent;
  for (int i = 0; i < kRounds; ++i)
    for (const bool answers : {true, false})
      if (!run(answers, answers ? answering : silent)) {
        std::fprintf(stderr, "verlino did not get through its round (%s terminal)\n",
                     answers ? "answering" : "silent");
        return 1;
      }
  const double first = median(silent.first_menu);
  const double path_more = median(silent.path_change) - median(answering.path_change);
  const double preview_more = median(silent.preview) - median(answering.preview);
  std::printf("a terminal that never answers against one that answers, medians of %d runs:\n", kRounds);
  std::printf("  first menu: %.0f ms against %.0f ms (goal <= 600 ms: %s)\n", first,
              median(answering.first_menu), verdict(first <= 600));
  std::printf("  a path change: %.0f ms against %.0f ms, %+.0f ms (goal <= +100 ms: %s)\n",
              median(silent.path_change), median(answering.path_change), path_more,
              verdict(path_more <= 100));
  std::printf("  zanview's first page: %.0f ms against %.0f ms, %+.0f ms (goal <= +100 ms: %s)\n",
              median(silent.preview), median(answering.preview), preview_more, verdict(preview_more <= 100));
  return 0;
}
