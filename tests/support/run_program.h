// Runs a program as a test's user would from a shell: arguments, environment, working folder
// and standard input in; exit code, standard output and standard error out; within a time
// bound, after which the program and everything it started are killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct Program {
  // argv[0] is the program: a path, or a name looked up on this process's PATH.
  std::vector<std::string> argv{};
  std::string cwd{};  // empty: this process's own
  // The program gets this process's environment, less `unset_env` (names; "CUPS_*" takes out
  // every name that begins with CUPS_), then with `env` (NAME=VALUE) put in, each replacing an
  // entry of its name.
  std::vector<std::string> env{};
  std::vector<std::string> unset_env{};
  std::optional<std::string> input{};  // standard input's bytes, as a file; none: /dev/null
  std::chrono::milliseconds timeout = std::chrono::seconds(30);
};

struct Outcome {
  int exit_code = -1;  // 128 + signal when a signal ended it; -1 when the time bound ran out
  bool timed_out = false;
  std::string out;
  std::string err;
  long peak_kilobytes = 0;  // the program's largest resident memory
  // What a failing test prints: the exit code and both outputs.
  std::string describe() const;
};

// A program started and running until it is waited for; killed when its object goes first.
// Its output is collected as it comes, so that it never blocks on a full pipe.
class RunningProgram {
 public:
  // Throws std::runtime_error when the program cannot be started.
  explicit RunningProgram(const Program& program);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Waits for the end, at most until the program's time bound (counted from its start) runs out.
  Outcome wait();
  // Standard error as far as it has come, without waiting: for the message of a failing test.
  std::string error_so_far();
  pid_t pid() const { return pid_; }

 private:
  // Reads what the pipes hold; waits up to `wait` for something to come. Whether both are closed.
  bool collect(std::chrono::milliseconds wait);
  void kill_all();

  pid_t pid_ = -1;
  int pidfd_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::chrono::steady_clock::time_point deadline_;
  Outcome outcome_;
  bool exited_ = false;
  bool reaped_ = false;
};

// Starts the program and waits for it.
Outcome run_program(const Program& program);

}  // namespace test_support
