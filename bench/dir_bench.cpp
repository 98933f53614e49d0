// DIR /O:GNE against `ls -l --group-directories-first` on one folder of 100 000 and of
// 1 000 000 entries: names with umlauts, tildes and several extensions, one in ten a
// folder. Goals: DIR takes no longer than ls (ratio <= 1.0) and no more memory at its
// peak, at both sizes. Runs alternate (ours, ls, ours, ...), each with a warm cache and
// its output to a file beside the folder; medians of the wall time, and the largest
// peak resident size of each. ls runs with LC_ALL=C.UTF-8, its fastest collation.
//
// dir_bench [ENTRIES...]   (the folder lies under $TMPDIR, else /tmp)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Run {
  double seconds = 0;
  double peak_mb = 0;
};

// Makes `count` entries in `folder`: every tenth a folder, the others empty files.
void make_entries(const std::string& folder, int count) {
  const char* words[] = {"Übersicht", "bericht", "Äpfel", "daten",     "Grüße",
                         "notiz",     "Straße",  "Öl",    "zeichnung", "Müller"};
  const char* extensions[] = {".txt", ".tar.gz", ".doc", "", ".jpeg", ".c.orig", ".tmp~", ".md.bak"};
  for (int i = 0; i < count; ++i) {
    // The numbers scattered, so that the host's order is not already the sorted one.
    const long number = (static_cast<long>(i) * 7919) % count;
    std::string name = folder + "/" + words[i % 10] + "~" + std::to_string(number) + "~" + std::to_string(i);
    if (i % 10 == 0) {
      if (mkdir(name.c_str(), 0755) != 0) std::perror(name.c_str()), std::exit(2);
      continue;
    }
    name += extensions[(i / 10) % 8];
    const int fd = open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) std::perror(name.c_str()), std::exit(2);
    close(fd);
  }
}

// Runs a program in `folder` with its output to `out`; its wall time and peak memory.
Run run(const std::vector<std::string>& argv, const std::string& folder, const std::string& out) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(out.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0 || chdir(folder.c_str()) != 0) _exit(126);
    dup2(fd, 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", argv[0].c_str(), status);
    std::exit(2);
  }
  return result;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// 1000000 as "1 000 000".
std::string grouped(long n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

struct Size {
  int entries;
  double our_seconds, their_seconds, our_peak, their_peak;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};
  std::sort(sizes.begin(), sizes.end());
  const char* tmp = std::getenv("TMPDIR");
  std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/dir-bench.XXXXXX";
  if (!mkdtemp(base.data())) return 2;

  std::vector<Size> measured;
  for (const int size : sizes) {
    const std::string folder = base + "/folder";
    std::filesystem::create_directory(folder);
    make_entries(folder, size);
    const std::vector<std::string> ours = {COMMAND_COM, "/C", "dir /O:GNE"};
    const std::vector<std::string> theirs = {"ls", "-l", "--group-directories-first"};
    run(ours, folder, base + "/ours.txt");  // warms the cache
    run(theirs, folder, base + "/theirs.txt");
    const int runs = size >= 1000000 ? 3 : 5;
    std::vector<double> our_times, their_times;
    double our_peak = 0, their_peak = 0;
    for (int r = 0; r < runs; ++r) {
      const Run a = run(ours, folder, base + "/ours.txt");
      const Run b = run(theirs, folder, base + "/theirs.txt");
      our_times.push_back(a.seconds);
      their_times.push_back(b.seconds);
      our_peak = std::max(our_peak, a.peak_mb);
      their_peak = std::max(their_peak, b.peak_mb);
    }
    std::printf("%s entries: medians of %d alternating runs\n", grouped(size).c_str(), runs);
    std::fflush(stdout);
    measured.push_back({size, median(our_times), median(their_times), our_peak, their_peak});
    std::filesystem::remove_all(folder);
  }
  std::filesystem::remove_all(base);

  // The README's table, and the goal at every size: time and peak memory at most those of ls.
  std::printf("| Entries | DIR | ls | Time ratio | DIR peak | ls peak | Memory ratio |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  std::string missed;
  for (const Size& s : measured) {
    std::printf("| %s | %.2f s | %.2f s | %.2f | %.1f MB | %.1f MB | %.2f |\n", grouped(s.entries).c_str(),
                s.our_seconds, s.their_seconds, s.our_seconds / s.their_seconds, s.our_peak, s.their_peak,
                s.our_peak / s.their_peak);
    if (s.our_seconds > s.their_seconds) missed += "; DIR's time at " + grouped(s.entries);
    if (s.our_peak > s.their_peak) missed += "; DIR's memory at " + grouped(s.entries);
  }
  if (measured.size() > 1) {
    const Size& a = measured.front();
    const Size& b = measured.back();
    std::printf("| growth for %s times the entries | %.1f × | %.1f × | | %.1f × | %.1f × | |\n",
                grouped(b.entries / a.entries).c_str(), b.our_seconds / a.our_seconds,
                b.their_seconds / a.their_seconds, b.our_peak / a.our_peak, b.their_peak / a.their_peak);
  }
  std::printf("%s\n", missed.empty() ? "goals met" : ("goals missed" + missed).c_str());
  return missed.empty() ? 0 : 1;
}
