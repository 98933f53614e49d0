// zanprint following its job to the end, against the server's own time for the same job.
// zanprint is run on a menu-sized job with a private CUPS server; its time less the time it
// takes to make the PDF (zanprint --pdf) is what handing over and following cost. The
// server's own time is that of `lp` with the same PDF, watched every millisecond until the
// job has completed. Goal: following costs at most the server's own time, give or take the
// first pause between two looks (20 ms).
#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/private_cups.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 11;
constexpr double kSlackMilliseconds = 20;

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

// Runs the program and gives its time in milliseconds; ends the benchmark when it fails.
double timed(const test_support::Program& program) {
  const auto start = Clock::now();
  const test_support::Outcome outcome = test_support::run_program(program);
  const double took = milliseconds_since(start);
  if (outcome.exit_code != 0) {
    std::fprintf(stderr, "failed: %s\n", outcome.describe().c_str());
    std::exit(1);
  }
  return took;
}

// Whether every job the server knows has ended.
bool all_done(http_t* http) {
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  bool done = count > 0;
  for (int i = 0; i < count; ++i) done = done && jobs[i].state >= IPP_JSTATE_CANCELED;
  cupsFreeJobs(count, jobs);
  return done;
}

}  // namespace

int main() {
  test_support::PrivateCups cups;
  cups.add_printer("zan", /*make_default=*/true);
  test_support::TempFolder folder;
  test_support::write_file(folder / "text3.tmp", job());
  const test_support::Program base{
      .cwd = folder.path().string(), .env = cups.env(), .unset_env = {"LPDEST", "PRINTER"}};

  std::vector<double> printing, pdf_only, server;
  for (int run = 0; run < kRuns; ++run) {
    test_support::Program print = base, pdf = base;
    print.argv = {ZANPRINT_PATH, "text3.tmp"};
    pdf.argv = {ZANPRINT_PATH, "--pdf", "job.pdf", "text3.tmp"};
    printing.push_back(timed(print));
    pdf_only.push_back(timed(pdf));

    // The same PDF through lp, watched as closely as can be.
    http_t* http =
        httpConnect2(cups.socket().c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (!http) return 1;
    test_support::Program lp = base;
    lp.argv = {"lp", "-d", "zan", "job.pdf"};
    const auto start = Clock::now();
    timed(lp);
    while (!all_done(http)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.push_back(milliseconds_since(start));
    httpClose(http);
  }
  const double following = median(printing) - median(pdf_only);
  std::printf("a menu-sized job on a private CUPS server (median of %d runs)\n", kRuns);
  std::printf("  zanprint, printed and followed to the end  %7.1f ms\n", median(printing));
  std::printf("  zanprint --pdf (making the PDF)            %7.1f ms\n", median(pdf_only));
  std::printf("  handing over and following                 %7.1f ms\n", following);
  std::printf("  the server's own time (lp, watched)        %7.1f ms\n", median(server));
  const bool met = following <= median(server) + kSlackMilliseconds;
  std::printf("%s\n", met ? "goal met" : "goal missed");
  return met ? 0 : 1;
}
