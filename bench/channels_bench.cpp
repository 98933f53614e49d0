// The console's file channels against sed on the same text, at several sizes: a copy line
// by line (chan_read_line / chan_print_line) against `sed -n p`, and replace_in_file's
// "~" -> "~~" against `sed -i 's/~/~~/g'`. Both sides run as programs of their own, in
// alternating runs; the medians and their ratio are printed, and each output must be
// byte for byte what sed wrote. Goal: ratio at most 1.0 at 100 MB.
//
// channels_bench                      all sizes (10, 50, 100 MB)
// channels_bench MB...                the sizes given
// channels_bench --copy IN OUT        (the measured program) copies IN to OUT
// channels_bench --replace FOLDER N   (the measured program) replace_in_file on FOLDER/N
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

#include "bench/shell_command.h"
#include "console/channels.h"
#include "console/text.h"
#include "menu/replace_in_file.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRuns = 5;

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
  bool identical;
};

struct Side {
  std::string command;
  std::string prepare;  // run before each measured command, untimed
};

Figures side_by_side(const Side& ours, const Side& sed, const fs::path& our_output,
                     const fs::path& sed_output) {
  std::vector<double> our_times, sed_times;
  for (int run = 0; run < kRuns; ++run) {
    for (const Side* side : {&ours, &sed}) {
      if (!side->prepare.empty()) bench::run_seconds(side->prepare);
      (side == &ours ? our_times : sed_times).push_back(bench::run_seconds(side->command));
    }
  }
  return {median(our_times), median(sed_times), read_bytes(our_output) == read_bytes(sed_output)};
}

void report(const char* what, int megabytes, const Figures& f) {
  std::printf("%-34s %4d MB  ours %7.3f s  sed %7.3f s  ratio %5.2f  %s\n", what, megabytes, f.ours, f.sed,
              f.ours / f.sed, f.identical ? "identical" : "OUTPUTS DIFFER");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--copy") return copy_through_channels(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "--replace") {
    if (chdir(argv[2]) != 0) return 1;
    return replace_tildes(".", argv[3]);
  }
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10, 50, 100};

  char pattern[] = "/tmp/channels-bench.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path dir = pattern;
  const std::string self = fs::canonical("/proc/self/exe").string();
  bool all_met = true;
  std::printf("medians of %d alternating runs\n", kRuns);
  for (const int mb : sizes) {
    const fs::path in = dir / "in.txt";
    write_listing(in, static_cast<std::size_t>(mb) << 20);
    const std::string d = dir.string();
    const std::string ours_out = d + "/ours.txt", sed_out = d + "/sed.txt";
    const Figures copy = side_by_side({self + " --copy " + in.string() + " " + ours_out, ""},
                                      {"sed -n p " + in.string() + " > " + sed_out, ""}, ours_out, sed_out);
    report("copy line by line vs sed -n p", mb, copy);
    const std::string job = d + "/job.txt", sed_job = d + "/sedjob.txt";
    const Figures replace =
        side_by_side({self + " --replace " + d + " job.txt", "cp " + in.string() + " " + job},
                     {"sed -i 's/~/~~/g' " + sed_job, "cp " + in.string() + " " + sed_job}, job, sed_job);
    report("replace_in_file vs sed -i s/~/~~/g", mb, replace);
    all_met = all_met && copy.identical && replace.identical && copy.ours <= copy.sed &&
              replace.ours <= replace.sed;
  }
  fs::remove_all(dir);
  return all_met ? 0 : 1;
}
