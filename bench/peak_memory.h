// The peak resident size of a running process, as the kernel keeps it for its memory since
// its last exec. (The rusage of a child that was spawned from a large process also counts
// the memory that it shared with that process until its exec.)
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

// The process's VmHWM in MB; -1 when it has gone.
inline double peak_mb_of(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::atof(line.c_str() + 6) / 1024;
  return -1;
}

}  // namespace bench
