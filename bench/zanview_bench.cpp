// zanview against less on the same listing-like jobs of 10 000, 100 000 and 1 000 000 lines,
// each on an 80 x 25 pseudo-terminal: the time from the start until the first screenful
// stands (median of runs that alternate between the two) and its ratio; then, once zanview
// has counted the pages, End to the job's last page (median of several) and zanview's peak
// memory after it. Goals: page 1 within twice the time of less at 1 000 000 lines, End
// within 5 ms, the peak memory within a few MB whatever the size of the job.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/listing_job.h"
#include "bench/peak_memory.h"
#include "tests/pty/pty_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kFirstPageGoal = 2.0;  // zanview / less, at the largest size
constexpr double kEndGoalMs = 5.0;
constexpr double kMemoryGoalMb = 4;  // the spread of zanview's peaks over the sizes

struct Size {
  int lines;
  int runs;
};
constexpr Size kSizes[] = {{10000, 11}, {100000, 11}, {1000000, 11}};
constexpr int kEnds = 9;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void give_up(const char* what, const pty_test::Terminal& t) {
  std::fprintf(stderr, "%s:\n%s\n", what, t.dump().c_str());
  std::exit(2);
}

bool status_has(const pty_test::Terminal& t, const std::string& text) {
  return t.row_text(25).find(text) != std::string::npos;
}

// zanview until page 1 stands with its status line: seconds.
double zanview_first_page(const std::string& job) {
  const auto start = Clock::now();
  pty_test::Terminal t({ZANVIEW_PATH, job});
  if (!t.wait_until([&] { return status_has(t, "Seite 1"); }, 2min)) give_up("zanview showed no page 1", t);
  const double seconds = since(start);
  t.send("q");
  t.wait_exit();
  return seconds;
}

// less until its first screenful stands with its prompt: seconds.
double less_first_page(const std::string& job) {
  pty_test::Options options;
  options.unset_env = {"LESS", "LESSOPEN", "LESSCLOSE"};
  options.env = {"LESSHISTFILE=-"};
  const auto start = Clock::now();
  pty_test::Terminal t({"less", job}, options);
  const auto shown = [&] {
    std::string prompt = t.row_text(25);
    prompt.erase(prompt.find_last_not_of(' ') + 1);
    return t.row_text(1).starts_with("$OEM") && !prompt.empty();
  };
  if (!t.wait_until(shown, 2min)) give_up("less showed no first screen", t);
  const double seconds = since(start);
  t.send("q");
  t.wait_exit();
  return seconds;
}

struct Ends {
  double median_ms;
  double peak_mb;
  int pages;
};

// zanview once the pages are counted: End to the last page and Home again, timed until the
// last page stands; the peak memory after it.
Ends zanview_ends(const std::string& job) {
  pty_test::Terminal t({ZANVIEW_PATH, job});
  if (!t.wait_until([&] { return status_has(t, "Seite 1 von "); }, 2min))
    give_up("zanview counted no pages", t);
  const std::string status = t.row_text(25);
  const int pages = std::atoi(status.c_str() + status.find(" von ") + 5);
  const std::string last = "Seite " + std::to_string(pages) + " von " + std::to_string(pages);
  std::vector<double> ms;
  for (int i = 0; i < kEnds; ++i) {
    const auto start = Clock::now();
    t.send("\x1b[F");
    if (!t.wait_until([&] { return status_has(t, last); }, 1min)) give_up("zanview showed no last page", t);
    ms.push_back(since(start) * 1000);
    t.send("\x1b[H");
    if (!t.wait_until([&] { return status_has(t, "Seite 1 von "); }, 1min))
      give_up("zanview went not home", t);
  }
  std::sort(ms.begin(), ms.end());
  const double peak = bench::peak_mb_of(t.pid());
  t.send("q");
  t.wait_exit();
  return {ms[ms.size() / 2], peak, pages};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  char pattern[] = "/tmp/zanview-bench.XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  const std::string dir = pattern;
  const std::string job = dir + "/job.txt";

  std::printf("%9s | %6s | %14s %10s %7s | %9s | %8s\n", "lines", "pages", "zanview page 1", "less", "ratio",
              "End", "peak");
  bool met = true;
  double low_peak = 1e9, high_peak = 0, ratio = 0, slowest_end = 0;
  for (const Size& size : kSizes) {
    bench::write_listing_job(job, size.lines);
    std::vector<double> ours, theirs;
    for (int i = 0; i < size.runs; ++i) {
      ours.push_back(zanview_first_page(job));
      theirs.push_back(less_first_page(job));
    }
    const double t_ours = median(ours), t_theirs = median(theirs);
    ratio = t_ours / t_theirs;
    const Ends ends = zanview_ends(job);
    low_peak = std::min(low_peak, ends.peak_mb);
    high_peak = std::max(high_peak, ends.peak_mb);
    slowest_end = std::max(slowest_end, ends.median_ms);
    std::printf("%9d | %6d | %12.4f s %8.4f s %7.2f | %6.2f ms | %5.1f MB\n", size.lines, ends.pages, t_ours,
                t_theirs, ratio, ends.median_ms, ends.peak_mb);
    std::fflush(stdout);
  }
  const bool first_met = ratio <= kFirstPageGoal;
  const bool end_met = slowest_end < kEndGoalMs;
  const bool flat = high_peak - low_peak <= kMemoryGoalMb;
  met = first_met && end_met && flat;
  std::printf("page 1 at %d lines: %.2f x less (goal <= %.1f): %s\n", kSizes[2].lines, ratio, kFirstPageGoal,
              first_met ? "met" : "missed");
  std::printf("End, slowest median: %.2f ms (goal < %.0f ms): %s\n", slowest_end, kEndGoalMs,
              end_met ? "met" : "missed");
  std::printf("peak memory over the sizes: %.1f-%.1f MB (goal: within %.0f MB): %s\n", low_peak, high_peak,
              kMemoryGoalMb, flat ? "met" : "missed");
  std::filesystem::remove_all(dir);
  return met ? 0 : 1;
}
