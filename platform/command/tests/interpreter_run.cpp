/*
 * Starts a fresh process for each command under test and reads back what it left on disk. The
 * three run functions differ only in the arguments and program they hand to `spawn`, which sets up
 * folder, environment and input. The remaining helpers date files, snapshot a folder and split
 * output, and share no state.
 */
#include "platform/command/tests/interpreter_run.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace command_test {

namespace fs = std::filesystem;

namespace {

Result spawn(const fs::path& cwd, const std::vector<std::string>& args, const std::string& input,
             const char* program_path = COMMAND_COM) {
  // getenv gives null when PATH is unset, which must not reach std::string, hence the fallback.
  const char* path = std::getenv("PATH");
  test_support::Program program{
      .argv = {program_path},
      .cwd = cwd,
      .env = {"TZ=UTC", std::string{"PATH="} + PROGRAM_FOLDER + ":" + (path ? path : "/usr/bin:/bin"),
              std::string{"COMMAND_COM="} + COMMAND_COM},
      .input = input};
  program.argv.insert(program.argv.end(), args.begin(), args.end());
  return test_support::run_program(program);
}

}  // namespace

Result run(const fs::path& cwd, const std::string& line, const std::string& input) {
  return spawn(cwd, {"/C", line}, input);
}

Result run_interactive(const fs::path& cwd, const std::string& input) {
  return spawn(cwd, {}, input);
}

Result run_shell(const fs::path& cwd, const std::string& script) {
  return spawn(cwd, {"-c", script}, "", "/bin/sh");
}

void set_time(const fs::path& p, const std::string& utc) {
  std::tm tm = {};
  if (std::sscanf(utc.c_str(), "%d-%d-%d %d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                  &tm.tm_min) != 5)
    throw std::runtime_error("bad time");
  // std::tm counts years from 1900 and months from 0: "2024-03-05 10:30" becomes tm_year 124,
  // tm_mon 2.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // timegm reads the fields as UTC whatever the test's own time zone; access and modification time
  // get the same value.
  const struct timespec times[2] = {{timegm(&tm), 0}, {timegm(&tm), 0}};
  if (utimensat(AT_FDCWD, p.c_str(), times, 0) != 0) throw std::runtime_error("utimensat");
}

std::map<std::string, std::string> files_in(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = e.path().lexically_relative(dir).string();
    // Must come first, because is_regular_file follows a link and would list its target's bytes.
    // Plain folders match no branch, so an empty one leaves no entry.
    if (e.is_symlink())
      out[name] = "-> " + fs::read_symlink(e.path()).filename().string();
    else if (e.is_fifo())
      out[name] = "(pipe)";
    else if (e.is_regular_file())
      out[name] = read_file(e.path());
  }
  return out;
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
    // Skips both bytes of the CR LF. "a\r\nb\r\n" gives {"a", "b"} with no empty last line, while
    // a lone LF stays inside its line.
    at = end + 2;
  }
  return out;
}

}  // namespace command_test
