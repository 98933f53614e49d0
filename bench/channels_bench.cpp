// The console's file channels against sed on the same text, at several sizes: a copy line
// by line (chan_read_line / chan_print_line) against `sed -n p`, and replace_in_file's
// "~" -> "~~" against `sed -i 's/~/~~/g'`. Both sides run as programs of their own, in
// alternating runs; each output must be byte for byte what sed wrote. Printed as the
// README's table: the medians and their ratio at each size, and the copy's peak memory.
// Goals, with no slack: the ratio at most 1.0 at every size, and a copy's peak memory
// that does not grow with the size (at most kMemoryGrowthMb above that of the smallest).
//
// channels_bench                      all sizes (10, 50, 100 MB)
// channels_bench MB...                the sizes given
// channels_bench --copy IN OUT        (the measured program) copies IN to OUT and prints its
//                                     peak resident size in MB
// channels_bench --replace FOLDER N   (the measured program) replace_in_file on FOLDER/N
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/peak_memory.h"
#include "bench/shell_command.h"
#include "console/channels.h"
#include "console/text.h"
#include "menu/replace_in_file.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRuns = 5;
// The copy's memory is the program's own (code, libraries, the channels' buffers); a
// rise beyond the noise of the resident size would mean it holds the text.
constexpr double kMemoryGrowthMb = 0.5;

int copy_through_channels(const char* in, const char* out) {
  using namespace console;
  chan_open(Text{in}, 1, kModeInput);
  chan_open(Text{out}, 2, kModeOutput);
  Text line;
  while (chan_at_end(1) == kFalse) {
    chan_read_line(1, line);
    chan_print_line(2, line);
  }
  chan_close({1, 2});
  std::printf("%.2f\n", bench::peak_mb_of(getpid()));
  return 0;
}

int replace_tildes(const char* folder, const char* name) {
  menu::replace_in_file(console::Text{folder}, console::Text{name}, console::Text{"~"}, console::Text{"~~"});
  return 0;
}

// A listing of the kind the menu prints, CP437 with CR LF: names with tildes, umlauts and
// several extensions; one line in eight has no tilde at all, one in five has two.
void write_listing(const fs::path& file, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 128);
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    char line[160];
    const char* tildes = i % 8 == 0 ? "" : i % 5 == 0 ? "~~1" : "~1";
    std::snprintf(line, sizeof line,
                  "%02zu.%02zu.26  %02zu:%02zu %17zu PROGRA%s Gr\x94\xe1"
                  "e%zu.tar.gz\r\n",
                  1 + i % 28, 1 + i % 12, i % 24, i % 60, i * 37 % 100000007, tildes, i);
    text += line;
  }
  std::ofstream(file, std::ios::binary) << text;
}

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Figures {
  double ours;
  double sed;
  double our_peak_mb;  // the largest of our runs, where our program reports it
  bool identical;
  bool met() const { return identical && ours <= sed; }
};

struct Side {
  std::string command;
  std::string prepare = "";      // run before each measured command, untimed
  std::string peak_report = "";  // the file into which the command writes its peak memory
};

Figures side_by_side(const Side& ours, const Side& sed, const fs::path& our_output,
                     const fs::path& sed_output) {
  std::vector<double> our_times, sed_times;
  double our_peak = 0;
  // A first pair untimed: the input has just been written, and the first reader meets it
  // while its pages still go out to the disk.
  for (int run = -1; run < kRuns; ++run) {
    for (const Side* side : {&ours, &sed}) {
      if (!side->prepare.empty()) bench::run_seconds(side->prepare);
      const double seconds = bench::run_seconds(side->command);
      if (run < 0) continue;
      (side == &ours ? our_times : sed_times).push_back(seconds);
      if (!side->peak_report.empty())
        our_peak = std::max(our_peak, std::atof(read_bytes(side->peak_report).c_str()));
    }
  }
  return {median(our_times), median(sed_times), our_peak, read_bytes(our_output) == read_bytes(sed_output)};
}

std::string cell(const Figures& f) {
  char text[96];
  std::snprintf(text, sizeof text, "%.3f s / %.3f s (%.2f)%s", f.ours, f.sed, f.ours / f.sed,
                f.identical ? "" : " OUTPUTS DIFFER");
  return text;
}

struct Size {
  int megabytes;
  Figures copy, replace;
};

void print_table(const std::vector<Size>& sizes) {
  std::string head = "| Measure | Goal |", rule = "|---|---|", copy, replace, memory;
  for (const Size& s : sizes) {
    head += " " + std::to_string(s.megabytes) + " MB |";
    rule += "---|";
    copy += " " + cell(s.copy) + " |";
    replace += " " + cell(s.replace) + " |";
    char peak[32];
    std::snprintf(peak, sizeof peak, " %.1f MB |", s.copy.our_peak_mb);
    memory += peak;
  }
  std::printf("%s\n%s\n", head.c_str(), rule.c_str());
  std::printf(
      "| copy line by line (`chan_read_line` / `chan_print_line`) against `sed -n p` | ratio at most 1.0 "
      "|%s\n",
      copy.c_str());
  std::printf("| `replace_in_file` \"~\" by \"~~\" against `sed -i 's/~/~~/g'` | ratio at most 1.0 |%s\n",
              replace.c_str());
  std::printf(
      "| a copy's peak memory (resident, the whole program) | at most %.1f MB above the smallest size's "
      "|%s\n",
      kMemoryGrowthMb, memory.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--copy") return copy_through_channels(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "--replace") {
    if (chdir(argv[2]) != 0) return 1;
    return replace_tildes(".", argv[3]);
  }
  std::vector<int> megabytes;
  for (int i = 1; i < argc; ++i) megabytes.push_back(std::atoi(argv[i]));
  if (megabytes.empty()) megabytes = {10, 50, 100};
  std::sort(megabytes.begin(), megabytes.end());

  char pattern[] = "/tmp/channels-bench.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path dir = pattern;
  const std::string self = fs::canonical("/proc/self/exe").string();
  std::printf(
      "medians of %d alternating runs after one untimed pair; each output byte for byte what sed wrote\n",
      kRuns);
  std::vector<Size> sizes;
  for (const int mb : megabytes) {
    const fs::path in = dir / "in.txt";
    write_listing(in, static_cast<std::size_t>(mb) << 20);
    const std::string d = dir.string();
    const std::string ours_out = d + "/ours.txt", sed_out = d + "/sed.txt";
    const std::string peak = d + "/peak.txt";
    const Figures copy = side_by_side(
        {.command = self + " --copy " + in.string() + " " + ours_out + " > " + peak, .peak_report = peak},
        {.command = "sed -n p " + in.string() + " > " + sed_out}, ours_out, sed_out);
    const std::string job = d + "/job.txt", sed_job = d + "/sedjob.txt";
    const Figures replace =
        side_by_side({self + " --replace " + d + " job.txt", "cp " + in.string() + " " + job},
                     {"sed -i 's/~/~~/g' " + sed_job, "cp " + in.string() + " " + sed_job}, job, sed_job);
    sizes.push_back({mb, copy, replace});
  }
  fs::remove_all(dir);
  print_table(sizes);

  std::string missed;
  for (const Size& s : sizes) {
    const std::string at = " at " + std::to_string(s.megabytes) + " MB";
    if (!s.copy.met()) missed += "; the copy" + at;
    if (!s.replace.met()) missed += "; the replacement" + at;
    if (s.copy.our_peak_mb > sizes.front().copy.our_peak_mb + kMemoryGrowthMb)
      missed += "; the copy's memory" + at;
  }
  std::printf("%s\n", missed.empty() ? "goals met" : ("goals missed" + missed).c_str());
  return missed.empty() ? 0 : 1;
}
