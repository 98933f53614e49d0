#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/support/child_environment.h"

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what, int error = errno) {
  throw std::runtime_error(what + ": " + std::strerror(error));
}

// Standard input as a file holding the bytes, as `program < file` gives it: the program may
// read it at its own pace, seek in it and find it a regular file.
int input_file(const std::string& bytes) {
  const int fd = memfd_create("stdin", MFD_CLOEXEC);
  if (fd < 0) fail("memfd_create");
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("writing standard input");
    done += static_cast<std::size_t>(n);
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

// Closes the descriptors it holds when it goes.
struct Descriptors {
  std::vector<int> fds;
  ~Descriptors() {
    for (const int fd : fds)
      if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string Outcome::describe() const {
  return (timed_out ? std::string("the time bound ran out") : "exit code " + std::to_string(exit_code)) +
         "\nstandard output:\n" + out + "\nstandard error:\n" + err;
}

RunningProgram::RunningProgram(const Program& program) {
  if (program.argv.empty()) throw std::invalid_argument("no program to run");
  ChildEnvironment env;
  for (const std::string& name : program.unset_env) env.remove(name);
  for (const std::string& entry : program.env) env.put(entry);
  std::vector<char*> envp = pointers(env.entries());
  std::vector<std::string> argv = program.argv;
  std::vector<char*> args = pointers(argv);

  Descriptors temporary;
  int out_pipe[2], err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) fail("pipe");
  temporary.fds = {out_pipe[0], out_pipe[1]};
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) fail("pipe");
  temporary.fds.insert(temporary.fds.end(), {err_pipe[0], err_pipe[1]});
  const int in = program.input ? input_file(*program.input) : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (in < 0) fail("opening standard input");
  temporary.fds.push_back(in);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  if (!program.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, program.cwd.c_str());
  // A process group of its own, so that the bound ends whatever the program started too; and
  // no signal blocked or ignored that the test runner happened to block or ignore.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int error = ::posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) fail("cannot start " + program.argv[0], error);
  deadline_ = Clock::now() + program.timeout;

  // Through syscall: the C library's header for it lacks C linkage in C++.
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd_ < 0) {
    kill_all();
    fail("pidfd_open");
  }
  out_ = out_pipe[0];
  err_ = err_pipe[0];
  temporary.fds = {out_pipe[1], err_pipe[1], in};  // the program's ends and its input go
  for (const int fd : {out_, err_}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

RunningProgram::~RunningProgram() {
  if (!reaped_) {
    kill_all();
    ::waitpid(pid_, nullptr, 0);
  }
  for (const int fd : {pidfd_, out_, err_})
    if (fd >= 0) ::close(fd);
}

// Only while the program is not reaped: until then its process ID, which is also its group's,
// cannot pass to another process.
void RunningProgram::kill_all() {
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
}

bool RunningProgram::collect(std::chrono::milliseconds wait) {
  if (out_ < 0 && err_ < 0 && exited_) return true;  // nothing left to wait for
  pollfd fds[3] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}, {exited_ ? -1 : pidfd_, POLLIN, 0}};
  const int ready =
      ::poll(fds, 3, static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0)));
  if (ready < 0 && errno != EINTR) fail("poll");
  int* pipes[2] = {&out_, &err_};
  std::string* sinks[2] = {&outcome_.out, &outcome_.err};
  for (int i = 0; i < 2; ++i) {
    for (char buffer[65536]; *pipes[i] >= 0;) {
      const ssize_t n = ::read(*pipes[i], buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) break;
      ::close(*pipes[i]);  // the end of output, or a pipe that cannot be read
      *pipes[i] = -1;
    }
  }
  return out_ < 0 && err_ < 0;
}

Outcome RunningProgram::wait() {
  if (reaped_) return outcome_;
  const auto left = [this] {
    return std::chrono::ceil<std::chrono::milliseconds>(
        std::max(deadline_ - Clock::now(), Clock::duration{}));
  };
  while (!exited_ && left().count() > 0) {
    collect(left());
    // WNOWAIT: the ended program stays unreaped until its output is read, see kill_all.
    siginfo_t info{};
    if (::waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid_) {
      exited_ = true;
      outcome_.exit_code = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    }
  }
  outcome_.timed_out = !exited_;
  if (!exited_) kill_all();
  // The rest of the output, within the same bound: a program it started may hold the pipes
  // open. A server that it started and that let go of them stays.
  while (!collect(left()) && left().count() > 0) {
  }
  if (out_ >= 0 || err_ >= 0) kill_all();
  rusage usage{};
  ::wait4(pid_, nullptr, 0, &usage);
  outcome_.peak_kilobytes = usage.ru_maxrss;
  reaped_ = true;
  return outcome_;
}

std::string RunningProgram::error_so_far() {
  collect(std::chrono::milliseconds(0));
  return outcome_.err;
}

Outcome run_program(const Program& program) {
  return RunningProgram(program).wait();
}

}  // namespace test_support
