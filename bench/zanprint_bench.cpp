// zanprint's PDF for a 10 000-line job against the classic text-to-PDF pipeline
// (enscript | ps2pdf) on the same text. Goal: zanprint is faster. Prints both times (the
// best of a few runs each) and their ratio.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/shell_command.h"

namespace {

constexpr int kLines = 10000;
constexpr int kRuns = 3;

// A directory listing of the kind the menu prints, with its header and CP437 bytes.
std::string job() {
  std::string text =
      "$OEM\r\n~>008~\r\n~G~Inhalt des Verzeichnisses  C:\\\r\n \r\n~C~\r\nAusgedruckt am ~D~ um ~Z~ "
      "Uhr\r\n~EC~\r\n";
  for (int i = 12; i < kLines; ++i) {
    char line[128];
    std::snprintf(line, sizeof line,
                  "DATEI%04d TXT %12d 01.02.2026  10:%02d  Gr\x94\xe1"
                  "e ~~%d\r\n",
                  i % 10000, i * 37, i % 60, i);
    text += line;
  }
  return text;
}

double best_seconds(const std::string& command) {
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) best = std::min(best, bench::run_seconds(command));
  return best;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/zanprint-bench.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  std::ofstream(dir + "/job.txt", std::ios::binary) << job();

  const double ours =
      best_seconds(std::string(ZANPRINT_PATH) + " --pdf " + dir + "/ours.pdf " + dir + "/job.txt");
  const double theirs =
      best_seconds("enscript -q -X ibmpc -M A4 -p - " + dir + "/job.txt | ps2pdf - " + dir + "/theirs.pdf");
  std::printf("%d lines to PDF (best of %d runs)\n", kLines, kRuns);
  std::printf("  zanprint --pdf        %8.1f ms\n", ours * 1000);
  std::printf("  enscript | ps2pdf     %8.1f ms\n", theirs * 1000);
  std::printf("  ratio                 %8.2f x %s\n", theirs / ours,
              ours < theirs ? "(goal met)" : "(goal missed)");
  std::filesystem::remove_all(dir);
  return ours < theirs ? 0 : 1;
}
