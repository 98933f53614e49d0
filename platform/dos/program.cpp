#include "platform/dos/program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host/ending_signals.h"

extern char** environ;

namespace dos {

namespace {

// Ignores SIGINT and SIGQUIT for as long as it lives and restores what was there.
class IgnoreInterrupts {
 public:
  IgnoreInterrupts() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int_);
    sigaction(SIGQUIT, &ignore, &old_quit_);
  }
  ~IgnoreInterrupts() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGQUIT, &old_quit_, nullptr);
  }
  IgnoreInterrupts(const IgnoreInterrupts&) = delete;
  IgnoreInterrupts& operator=(const IgnoreInterrupts&) = delete;

 private:
  struct sigaction old_int_ = {};
  struct sigaction old_quit_ = {};
};

// Signals that the program's own code raises, at an instruction or by abort(): never held
// back, and not the child's business.
bool raised_by_own_code(int signo) {
  return signo == SIGILL || signo == SIGTRAP || signo == SIGABRT || signo == SIGBUS || signo == SIGSEGV ||
         signo == SIGSYS;
}

// While a child runs, a signal that would end this program (SIGTERM, SIGHUP, a timer that
// the kernel sends, ...) is not this program's to act on at once: it is passed on to the
// child, which ends by it and puts back whatever it changed (the terminal's modes); only
// then this program ends by the same signal, through whatever it would have done (its own
// restoring first). The signals are blocked and taken
// synchronously, together with SIGCHLD, so that none is lost between the checks.
class ForwardedEnd {
 public:
  // A child that does not end within this time of the signal is killed.
  static constexpr long kGraceMilliseconds = 2000;

  ForwardedEnd() {
    sigemptyset(&taken_);
    sigaddset(&taken_, SIGCHLD);
    for (int signo : host::kEndingSignals)
      if (!raised_by_own_code(signo)) take(signo);
    for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) take(signo);
    pthread_sigmask(SIG_BLOCK, &taken_, &old_mask_);
  }
  ~ForwardedEnd() {
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
    if (signal_ != 0) raise(signal_);
  }
  ForwardedEnd(const ForwardedEnd&) = delete;
  ForwardedEnd& operator=(const ForwardedEnd&) = delete;

  // Waits until `child` has ended; false when its status is lost.
  bool wait(pid_t child, int& status) {
    for (;;) {
      const pid_t r = waitpid(child, &status, WNOHANG);
      if (r == child) return true;
      if (r < 0 && errno != EINTR) return false;
      timespec left{kGraceMilliseconds / 1000, (kGraceMilliseconds % 1000) * 1'000'000};
      const int signo = sigtimedwait(&taken_, nullptr, signal_ != 0 ? &left : nullptr);
      if (signo > 0 && signo != SIGCHLD) {
        if (signal_ == 0) signal_ = signo;
        kill(child, signo);
      } else if (signo < 0 && errno == EAGAIN) {
        kill(child, SIGKILL);  // the grace is over
      }
    }
  }

 private:
  void take(int signo) {
    struct sigaction current {};
    // One that is ignored (the interrupt keys while a child runs, nohup's hang-up) stays
    // the program's own business.
    if (sigaction(signo, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) sigaddset(&taken_, signo);
  }

  sigset_t taken_;
  sigset_t old_mask_;
  int signal_ = 0;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { ok_ = posix_spawnattr_init(&attr_) == 0; }
  ~SpawnAttributes() {
    if (ok_) posix_spawnattr_destroy(&attr_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  bool ok() const { return ok_; }
  posix_spawnattr_t* get() { return &attr_; }

 private:
  posix_spawnattr_t attr_;
  bool ok_ = false;
};

}  // namespace

Result<int> run_program(const std::string& host_path, const std::vector<std::string>& arguments) {
  if (host_path.empty()) return host::fail(Error::file_not_found);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(host_path.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  SpawnAttributes attributes;
  if (!attributes.ok()) return host::fail(Error::insufficient_memory);
  // The child must not inherit the ignoring of the interrupt keys, nor a blocked signal
  // of ours. SIGPIPE too: a program at the end of a pipe expects to be ended by it, and
  // SIGXFSZ, which the interpreter ignores so that a file size limit is a full disk to it.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  sigset_t empty;
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(attributes.get(), &defaults);
  posix_spawnattr_setsigmask(attributes.get(), &empty);
  posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  IgnoreInterrupts ignoring;
  ForwardedEnd forwarding;
  pid_t child = 0;
  // glibc reports a failed exec through the result (it waits for the child's exec).
  const int started = posix_spawn(&child, host_path.c_str(), nullptr, attributes.get(), argv.data(), environ);
  if (started != 0) return host::fail(from_errno(started));
  int status = 0;
  if (!forwarding.wait(child, status)) return 0;  // the child is gone; its status is lost
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

std::optional<std::string> environment_value(std::string_view name) {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text{*entry};
    if (text.size() > name.size() && text.substr(0, name.size()) == name && text[name.size()] == '=')
      return std::string{text.substr(name.size() + 1)};
  }
  return std::nullopt;
}

std::size_t argument_room(const std::string& host_path, const std::vector<std::string>& arguments) {
  // The kernel's bound for one string, its end included (MAX_ARG_STRLEN).
  constexpr std::size_t kLongestString = 32 * 4096;
  // Its bound for all strings and their pointers: a quarter of the stack's limit, as
  // sysconf gives it, at most 6 MiB and at least 128 KiB (fs/exec.c).
  constexpr long kLeast = 128 * 1024, kMost = 6 * 1024 * 1024;
  const long host_bound = sysconf(_SC_ARG_MAX);
  const std::size_t bound =
      static_cast<std::size_t>(std::clamp(host_bound > 0 ? host_bound : kLeast, kLeast, kMost));
  // What is taken already: the program's name, the arguments and the environment, each with
  // its end and a pointer, the new argument's pointer, and some slack for the stack's top.
  constexpr std::size_t kSlack = 64;
  std::size_t used = host_path.size() + 1 + kSlack + 2 * sizeof(char*);
  for (const std::string& a : arguments) used += a.size() + 1 + sizeof(char*);
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    used += std::strlen(*entry) + 1 + sizeof(char*);
  if (used >= bound) return 0;
  return std::min(bound - used - 1, kLongestString - 1);
}

void set_environment_value(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace dos
