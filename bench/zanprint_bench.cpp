// zanprint's PDF against the classic text-to-PDF pipeline (enscript -p - | ps2pdf - out.pdf)
// on the same text, at 10 000, 100 000 and 1 000 000 lines: the time of each (median of
// runs that alternate between the two), their ratio, and the peak memory of each (the
// largest process of the pipeline). Then zanview on a pseudo-terminal with the same jobs:
// the time until page 1 shows, and its peak memory after a jump to the last page. Goals:
// zanprint takes at most a quarter of the pipeline's time at every size, and the peak
// memory of either tool stays within a few MB whatever the size of the job.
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

#include "tests/pty/pty_terminal.h"

extern char** environ;

namespace {

constexpr double kTimeGoal = 0.25;   // ours / theirs
constexpr double kMemoryGoalMb = 4;  // the spread of our peaks over the sizes

struct Size {
  int lines;
  int runs;
};
constexpr Size kSizes[] = {{10000, 5}, {100000, 3}, {1000000, 1}};

// A directory listing of the kind the menu prints, with its header and CP437 bytes.
void write_job(const std::string& path, int lines) {
  std::ofstream out(path, std::ios::binary);
  out << "$OEM\r\n~>008~\r\n~G~Inhalt des Verzeichnisses  C:\\\r\n \r\n~C~\r\nAusgedruckt am ~D~ um ~Z~ "
         "Uhr\r\n~EC~\r\n";
  for (int i = 12; i < lines; ++i) {
    char line[128];
    std::snprintf(line, sizeof line,
                  "DATEI%04d TXT %12d 01.02.2026  10:%02d  Gr\x94\xe1"
                  "e ~~%d\r\n",
                  i % 10000, i * 37, i % 60, i);
    out << line;
  }
}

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

// The peak resident memory of a running process (VmHWM), in MB.
double peak_mb_of(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::atof(line.c_str() + 6) / 1024;
  return -1;
}

// zanview on an 80 x 25 pseudo-terminal: the time until page 1 shows, then End to the last
// page (laid out again from where it starts), and the peak memory after it.
Run view(const std::string& job, int pages) {
  const auto start = std::chrono::steady_clock::now();
  pty_test::Terminal t({ZANVIEW_PATH, job});
  const std::string last = " von " + std::to_string(pages);
  if (!t.wait_for_text(25, "Seite 1" + last, std::chrono::minutes(2))) {
    std::fprintf(stderr, "zanview did not show page 1 of %s:\n%s\n", job.c_str(), t.dump().c_str());
    std::exit(2);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.send("\x1b[F");
  if (!t.wait_for_text(25, "Seite " + std::to_string(pages) + last, std::chrono::minutes(1))) {
    std::fprintf(stderr, "zanview did not show the last page of %s:\n%s\n", job.c_str(), t.dump().c_str());
    std::exit(2);
  }
  const double peak = peak_mb_of(t.pid());
  t.send("\x1b");
  t.wait_exit();
  return {seconds, peak};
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

}  // namespace

int main() {
  char pattern[] = "/tmp/zanprint-bench.XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  const std::string dir = pattern;
  const std::string job = dir + "/job.txt";
  const std::string ours = "exec " + std::string(ZANPRINT_PATH) + " --pdf " + dir + "/ours.pdf " + job;
  const std::string theirs = "enscript -q -X ibmpc -M A4 -p - " + job + " | ps2pdf - " + dir + "/theirs.pdf";

  std::printf("%9s | %12s %9s | %12s %9s | %7s\n", "lines", "zanprint", "peak", "enscript|ps2pdf", "peak",
              "ratio");
  bool met = true;
  double low_peak = 1e9, high_peak = 0, low_view = 1e9, high_view = 0;
  std::vector<std::string> view_lines;
  for (const Size& size : kSizes) {
    write_job(job, size.lines);
    std::vector<double> our_times, their_times, our_peaks, their_peaks;
    for (int i = 0; i < size.runs; ++i) {
      const Run a = run(ours), b = run(theirs);
      our_times.push_back(a.seconds);
      our_peaks.push_back(a.peak_mb);
      their_times.push_back(b.seconds);
      their_peaks.push_back(b.peak_mb);
    }
    const double t_ours = median(our_times), t_theirs = median(their_times);
    const double peak = *std::max_element(our_peaks.begin(), our_peaks.end());
    low_peak = std::min(low_peak, peak);
    high_peak = std::max(high_peak, peak);
    const double ratio = t_ours / t_theirs;
    met = met && ratio <= kTimeGoal;
    std::printf("%9d | %10.3f s %6.1f MB | %13.3f s %6.1f MB | %7.3f\n", size.lines, t_ours, peak, t_theirs,
                *std::max_element(their_peaks.begin(), their_peaks.end()), ratio);
    std::fflush(stdout);

    const int pages = pdf_pages(dir + "/ours.pdf");
    const Run v = view(job, pages);
    low_view = std::min(low_view, v.peak_mb);
    high_view = std::max(high_view, v.peak_mb);
    char line[160];
    std::snprintf(line, sizeof line, "%9d | %6d pages | page 1 after %7.3f s | peak %6.1f MB", size.lines,
                  pages, v.seconds, v.peak_mb);
    view_lines.push_back(line);
  }
  std::printf("\nzanview on a pseudo-terminal, to the last page and back out:\n");
  for (const std::string& line : view_lines) std::printf("%s\n", line.c_str());
  const bool flat = high_peak - low_peak <= kMemoryGoalMb && high_view - low_view <= kMemoryGoalMb;
  std::printf("time ratio goal <= %.2f at every size: %s\n", kTimeGoal, met ? "met" : "missed");
  std::printf(
      "peak memory over the sizes (goal: within %.0f MB): zanprint %.1f-%.1f MB, zanview %.1f-%.1f MB: %s\n",
      kMemoryGoalMb, low_peak, high_peak, low_view, high_view, flat ? "met" : "missed");
  std::filesystem::remove_all(dir);
  return met && flat ? 0 : 1;
}
