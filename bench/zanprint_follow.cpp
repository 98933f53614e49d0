// zanprint printing a menu-sized job and following it until the server has printed it,
// against what a user of CUPS' own tools does for the same: `lp` with the same PDF, then
// `lpstat -o` again and again, back to back, until it lists no job. Both sides are whole
// processes (zanprint also makes its PDF) on one private CUPS server, in alternating order.
// The figure is the median of the ratios of each pair; goal: at most 1.2, with no slack.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/private_cups.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 21;
constexpr double kGoal = 1.2;

std::string job() {
  std::string text = "$OEM\r\n~>008~\r\n~G~Inhalt des Verzeichnisses  C:\\\r\n \r\n";
  for (int i = 0; i < 100; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "DATEI%04d TXT %12d 01.02.2026  10:%02d\r\n", i, i * 37, i % 60);
    text += line;
  }
  return text;
}

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs the program; ends the benchmark when it fails.
test_support::Outcome succeeded(const test_support::Program& program) {
  const test_support::Outcome outcome = test_support::run_program(program);
  if (outcome.exit_code != 0) {
    std::fprintf(stderr, "failed: %s: %s\n", program.argv[0].c_str(), outcome.describe().c_str());
    std::exit(1);
  }
  return outcome;
}

double timed(const test_support::Program& program) {
  const auto start = Clock::now();
  succeeded(program);
  return milliseconds_since(start);
}

// lp hands the PDF over; lpstat -o, run until it lists nothing, sees the job end.
double lp_and_lpstat(const test_support::Program& base) {
  test_support::Program lp = base, lpstat = base;
  lp.argv = {"lp", "-d", "zan", "job.pdf"};
  lpstat.argv = {"lpstat", "-o"};
  const auto start = Clock::now();
  succeeded(lp);
  while (!succeeded(lpstat).out.empty()) {
  }
  return milliseconds_since(start);
}

}  // namespace

int main() {
  test_support::PrivateCups cups;
  cups.add_printer("zan", /*make_default=*/true);
  test_support::TempFolder folder;
  test_support::write_file(folder / "text3.tmp", job());
  test_support::Program base{
      .cwd = folder.path().string(), .env = cups.env(), .unset_env = {"LPDEST", "PRINTER"}};
  base.env.push_back("LC_ALL=C");
  test_support::Program print = base, pdf = base;
  print.argv = {ZANPRINT_PATH, "text3.tmp"};
  pdf.argv = {ZANPRINT_PATH, "--pdf", "job.pdf", "text3.tmp"};

  // A first pair unmeasured: the server's first job and the page cache warm up.
  timed(pdf);
  timed(print);
  lp_and_lpstat(base);

  std::vector<double> zanprint, peer, ratios, making;
  for (int run = 0; run < kRuns; ++run) {
    double ours = 0, theirs = 0;
    if (run % 2 == 0) {
      ours = timed(print);
      theirs = lp_and_lpstat(base);
    } else {
      theirs = lp_and_lpstat(base);
      ours = timed(print);
    }
    zanprint.push_back(ours);
    peer.push_back(theirs);
    ratios.push_back(ours / theirs);
    making.push_back(timed(pdf));
  }
  const double ratio = median(ratios);
  std::printf("a menu-sized job printed on a private CUPS server and followed until done (median of %d)\n",
              kRuns);
  std::printf("  zanprint (making the PDF, handing it over, following)  %7.1f ms\n", median(zanprint));
  std::printf("    of which making the PDF (zanprint --pdf)             %7.1f ms\n", median(making));
  std::printf("  lp with the same PDF, then lpstat -o until empty       %7.1f ms\n", median(peer));
  const bool met = ratio <= kGoal;
  std::printf("  ratio (median of the pairs' ratios)  %.2f   goal at most %.1f: %s\n", ratio, kGoal,
              met ? "goal met" : "goal missed");
  return met ? 0 : 1;
}
