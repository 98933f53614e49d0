#include "tests/support/private_cups.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "tests/support/child_environment.h"

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// Runs a program to its end. With `output`, its stdout (and its stderr too when
// `with_stderr`) is collected there; otherwise it writes where this process does.
int spawn(std::vector<std::string> argv, const std::vector<std::string>& set,
          const std::vector<std::string>& unset, std::string* output, bool with_stderr) {
  ChildEnvironment child;
  for (const auto& entry : set) child.put(entry);
  for (const auto& name : unset) child.remove(name);
  std::vector<char*> envp = pointers(child.entries());
  std::vector<char*> args = pointers(argv);

  int pipe_fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output) {
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    if (with_stderr) posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  }
  pid_t pid = -1;
  const int err = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (output) ::close(pipe_fds[1]);
  if (err != 0) {
    if (output) ::close(pipe_fds[0]);
    throw std::runtime_error("cannot run " + argv[0]);
  }
  if (output) {
    output->clear();
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
      if (n > 0) {
        output->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    ::close(pipe_fds[0]);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The value of `export NAME='value'` in the lines that the script's start prints.
std::string exported(const std::string& lines, const std::string& name) {
  const std::string prefix = "export " + name + "='";
  const auto at = lines.find(prefix);
  if (at == std::string::npos) return {};
  const auto end = lines.find('\n', at);
  std::string quoted = lines.substr(at + prefix.size(), end - at - prefix.size());
  if (!quoted.empty() && quoted.back() == '\'') quoted.pop_back();
  std::string value;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (quoted.compare(i, 4, "'\\''") == 0) {
      value += '\'';
      i += 3;
    } else {
      value += quoted[i];
    }
  }
  return value;
}

}  // namespace

PrivateCups::PrivateCups() {
  std::string lines;
  const int code = spawn({PRIVATE_CUPS_SCRIPT, "start"}, {}, {}, &lines, false);
  dir_ = exported(lines, "CUPS_DIR");
  if (code != 0 || dir_.empty()) throw std::runtime_error("the private CUPS server did not start");
}

PrivateCups::~PrivateCups() {
  spawn({PRIVATE_CUPS_SCRIPT, "stop"}, {"CUPS_DIR=" + dir_}, {}, nullptr, false);
}

void PrivateCups::add_printer(const std::string& name, bool make_default, const std::string& description) {
  std::vector<std::string> argv = {PRIVATE_CUPS_SCRIPT, "add-printer", name};
  if (make_default) argv.push_back("--default");
  if (!description.empty()) argv.insert(argv.end(), {"--description", description});
  if (spawn(argv, {"CUPS_DIR=" + dir_}, {}, nullptr, false) != 0)
    throw std::runtime_error("cannot add the printer " + name);
}

void PrivateCups::add_folder_printer(const std::string& name, const std::string& folder, bool make_default) {
  std::vector<std::string> argv = {PRIVATE_CUPS_SCRIPT, "add-folder-printer", name, folder};
  if (make_default) argv.push_back("--default");
  if (spawn(argv, {"CUPS_DIR=" + dir_}, {}, nullptr, false) != 0)
    throw std::runtime_error("cannot add the printer " + name);
}

std::string PrivateCups::output_path(const std::string& name) const {
  return dir_ + "/out/" + name + ".pdf";
}

std::vector<std::string> PrivateCups::env() const {
  return {"CUPS_SERVER=" + socket(), "HOME=" + dir_ + "/home", "CUPS_SERVERROOT=" + dir_ + "/client"};
}

void PrivateCups::apply_to_this_process() {
  for (const auto& entry : env()) {
    const auto eq = entry.find('=');
    ::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
  }
  for (const auto& name : unset_env()) ::unsetenv(name.c_str());
  // libcups keeps the server name it read first, and its connection to that server.
  cupsSetServer(nullptr);
}

int PrivateCups::run(const std::vector<std::string>& argv, std::string* output) const {
  std::vector<std::string> set = env();
  set.push_back("LC_ALL=C");
  return spawn(argv, set, unset_env(), output, true);
}

bool PrivateCups::wait_for_jobs_done(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  http_t* http =
      httpConnect2(socket().c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
  if (!http) return false;
  bool done = false;
  while (!done && Clock::now() < deadline) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    if (n < 0) break;
    done = true;
    for (int i = 0; i < n; ++i) done = done && jobs[i].state >= IPP_JSTATE_STOPPED;
    cupsFreeJobs(n, jobs);
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  httpClose(http);
  return done;
}

}  // namespace test_support
