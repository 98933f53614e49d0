#include "platform/command/tests/interpreter_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "tests/support/child_environment.h"

namespace command_test {

namespace fs = std::filesystem;

namespace {

Result spawn(const fs::path& cwd, const std::vector<std::string>& args, const std::string& input) {
  TempFolder io;
  write_file(io.path() / "in", input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, (io.path() / "in").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (io.path() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, (io.path() / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

  test_support::ChildEnvironment env;
  const char* path = std::getenv("PATH");
  env.put("TZ=UTC").put(std::string{"PATH="} + PROGRAM_FOLDER + ":" + (path ? path : "/usr/bin:/bin"));
  std::vector<char*> envp = test_support::pointers(env.entries());
  std::vector<std::string> all = {COMMAND_COM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = test_support::pointers(all);

  pid_t pid;
  if (posix_spawn(&pid, COMMAND_COM, &actions, nullptr, argv.data(), envp.data()) != 0)
    throw std::runtime_error("cannot start the interpreter");
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  Result r;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = read_file(io.path() / "out");
  r.err = read_file(io.path() / "err");
  return r;
}

}  // namespace

Result run(const fs::path& cwd, const std::string& line, const std::string& input) {
  return spawn(cwd, {"/C", line}, input);
}

Result run_interactive(const fs::path& cwd, const std::string& input) {
  return spawn(cwd, {}, input);
}

void set_time(const fs::path& p, const std::string& utc) {
  std::tm tm = {};
  if (std::sscanf(utc.c_str(), "%d-%d-%d %d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                  &tm.tm_min) != 5)
    throw std::runtime_error("bad time");
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  const struct timespec times[2] = {{timegm(&tm), 0}, {timegm(&tm), 0}};
  if (utimensat(AT_FDCWD, p.c_str(), times, 0) != 0) throw std::runtime_error("utimensat");
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back(text.substr(at));
      break;
    }
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

}  // namespace command_test
