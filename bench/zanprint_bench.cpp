// zanprint's PDF against its peers on the same listing-like text, at 10 000, 100 000 and
// 1 000 000 lines: cups-filters' texttopdf run as cupsd runs it for a text job (the text as
// UTF-8, CHARSET=utf-8, so that it prints every glyph in an embedded font), and the classic
// pipeline enscript -p - | ps2pdf - out.pdf. Every size is a median of at least three runs
// that alternate between the programs: the time and the peak memory of each (the largest
// process of a pipeline), the medians of the pair ratios, and the PDF's size. Goals against
// texttopdf at every size: at most its time and its memory, at most a fifth of its PDF's
// size; against the pipeline: at most a quarter of its time; zanprint's peak within a few
// MB whatever the size. texttopdf without CHARSET (US-ASCII in the printer's Courier, not
// embedded, every 8-bit glyph lost) is timed beside them for comparison, with no goal.
// zanview with the same jobs: bench/zanview_bench.cpp.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/listing_job.h"

extern char** environ;

namespace {

constexpr double kTexttopdfTimeGoal = 1.0;    // ours / texttopdf's
constexpr double kTexttopdfMemoryGoal = 1.0;  // ours / texttopdf's
constexpr double kTexttopdfSizeGoal = 0.2;    // our PDF / texttopdf's
constexpr double kPipelineTimeGoal = 0.25;    // ours / the pipeline's
constexpr double kMemoryGoalMb = 4;           // the spread of our peaks over the sizes
constexpr char kTexttopdf[] = "/usr/lib/cups/filter/texttopdf";

struct Size {
  int lines;
  int runs;
};
constexpr Size kSizes[] = {{10000, 5}, {100000, 3}, {1000000, 3}};

struct Run {
  double seconds;
  double peak_mb;  // the largest process's resident set
};

Run run(const std::string& command) {
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    std::perror("posix_spawn");
    std::exit(2);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);  // the child's usage with that of the children it waited for
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "failed (%d): %s\n", status, command.c_str());
    std::exit(2);
  }
  return {seconds, static_cast<double>(usage.ru_maxrss) / 1024};
}

// The pages of a PDF, as pdfinfo counts them.
int pdf_pages(const std::string& pdf) {
  const std::string command = "pdfinfo " + pdf + " | awk '/^Pages:/ { print $2 }'";
  FILE* out = popen(command.c_str(), "r");
  int pages = 0;
  if (!out || std::fscanf(out, "%d", &pages) != 1) pages = 0;
  if (out) pclose(out);
  return pages;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The size of a file in MB.
double file_mb(const std::string& path) {
  return static_cast<double>(std::filesystem::file_size(path)) / (1024 * 1024);
}

// What a shell command prints, its last line end dropped.
std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// One of the programs measured: its command, and what its runs gave.
struct Contender {
  const char* name;
  std::string command;
  std::vector<double> times = {}, peaks = {};
  double time() const { return median(times); }
  double peak() const { return median(peaks); }
};

// The median of the ratios of the runs side by side.
double ratio(const std::vector<double>& ours, const std::vector<double>& theirs) {
  std::vector<double> r;
  for (std::size_t i = 0; i < ours.size(); ++i) r.push_back(ours[i] / theirs[i]);
  return median(r);
}

bool judged(const char* what, double value, double goal) {
  const bool met = value <= goal;
  std::printf("  %-34s %7.3f  (goal <= %.2f): %s\n", what, value, goal, met ? "met" : "missed");
  return met;
}

}  // namespace

int main() {
  if (access(kTexttopdf, X_OK) != 0) {
    std::fprintf(stderr, "%s is missing (package cups-filters)\n", kTexttopdf);
    return 2;
  }
  char pattern[] = "/tmp/zanprint-bench.XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  const std::string dir = pattern;
  const std::string job = dir + "/job.txt", job_utf8 = dir + "/job.utf8.txt";
  const std::string our_pdf = dir + "/ours.pdf", their_pdf = dir + "/theirs.pdf";
  const std::string texttopdf = std::string(kTexttopdf) + " 1 bench job 1 ''";
  std::printf("peer: %s of %s, run as cupsd runs it for a text job\n", kTexttopdf,
              output_of("dpkg-query -S " + std::string(kTexttopdf) +
                        " | cut -d: -f1; dpkg-query -W "
                        "-f='${Version}' cups-filters")
                  .c_str());

  bool met = true;
  double low_peak = 1e9, high_peak = 0;
  for (const Size& size : kSizes) {
    bench::write_listing_job(job, size.lines);
    if (std::system(("iconv -f CP437 -t UTF-8 " + job + " > " + job_utf8).c_str()) != 0) return 2;
    Contender ours{"zanprint --pdf", "exec " + std::string(ZANPRINT_PATH) + " --pdf " + our_pdf + " " + job};
    Contender theirs{"texttopdf (CHARSET=utf-8)",
                     "CHARSET=utf-8 exec " + texttopdf + " " + job_utf8 + " > " + their_pdf};
    Contender ascii{"texttopdf (no CHARSET, no goal)",
                    "exec " + texttopdf + " " + job + " > " + dir + "/ascii.pdf"};
    Contender pipeline{"enscript | ps2pdf",
                       "enscript -q -X ibmpc -M A4 -p - " + job + " | ps2pdf - " + dir + "/pipeline.pdf"};
    Contender* all[] = {&ours, &theirs, &ascii, &pipeline};
    for (int i = 0; i < size.runs; ++i)
      for (Contender* c : all) {
        const Run r = run(c->command);
        c->times.push_back(r.seconds);
        c->peaks.push_back(r.peak_mb);
      }
    const int pages = pdf_pages(our_pdf);
    std::printf("\n%d lines (%d pages), medians of %d alternating runs:\n", size.lines, pages, size.runs);
    for (const Contender* c : all) std::printf("  %-34s %7.3f s %6.1f MB\n", c->name, c->time(), c->peak());
    std::printf("  PDF: zanprint %.2f MB, texttopdf %.2f MB\n", file_mb(our_pdf), file_mb(their_pdf));
    met = judged("time / texttopdf's", ratio(ours.times, theirs.times), kTexttopdfTimeGoal) && met;
    met = judged("memory / texttopdf's", ratio(ours.peaks, theirs.peaks), kTexttopdfMemoryGoal) && met;
    met = judged("PDF size / texttopdf's", file_mb(our_pdf) / file_mb(their_pdf), kTexttopdfSizeGoal) && met;
    std::printf("  %-34s %7.3f  (no goal)\n", "time / texttopdf's without CHARSET",
                ratio(ours.times, ascii.times));
    met = judged("time / the pipeline's", ratio(ours.times, pipeline.times), kPipelineTimeGoal) && met;
    low_peak = std::min(low_peak, ours.peak());
    high_peak = std::max(high_peak, ours.peak());
    std::fflush(stdout);
  }
  const bool flat = high_peak - low_peak <= kMemoryGoalMb;
  std::printf("goals against the peers at every size: %s\n", met ? "met" : "missed");
  std::printf("peak memory over the sizes (goal: within %.0f MB): zanprint %.1f-%.1f MB: %s\n", kMemoryGoalMb,
              low_peak, high_peak, flat ? "met" : "missed");
  std::filesystem::remove_all(dir);
  return met && flat ? 0 : 1;
}
