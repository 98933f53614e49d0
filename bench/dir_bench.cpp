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

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};
  const char* tmp = std::getenv("TMPDIR");
  std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/dir-bench.XXXXXX";
  if (!mkdtemp(base.data())) return 2;

  std::printf("%10s | %9s %9s %6s | %9s %9s %6s\n", "entries", "DIR s", "ls s", "ratio", "DIR MB", "ls MB",
              "ratio");
  bool met = true;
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
    const double t_ours = median(our_times), t_theirs = median(their_times);
    std::printf("%10d | %9.2f %9.2f %6.2f | %9.1f %9.1f %6.2f\n", size, t_ours, t_theirs, t_ours / t_theirs,
                our_peak, their_peak, our_peak / their_peak);
    std::fflush(stdout);
    met = met && t_ours <= t_theirs && our_peak <= their_peak;
    std::filesystem::remove_all(folder);
  }
  std::printf("%s\n", met ? "goals met" : "goals missed");
  std::filesystem::remove_all(base);
  return met ? 0 : 1;
}
