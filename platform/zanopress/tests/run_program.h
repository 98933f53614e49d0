// Runs a program as a user would from a shell, for the print tools' tests: in a folder of
// the test's choosing, with its environment changed as asked, stdout and stderr apart.
#pragma once

#include <string>
#include <vector>

namespace zanopress_test {

struct Outcome {
  int exit_code = -1;  // 128 + signal when a signal ended it
  std::string out;
  std::string err;
};

struct RunOptions {
  std::string cwd;                     // empty: the test's own
  std::vector<std::string> env;        // NAME=VALUE put in
  std::vector<std::string> unset_env;  // names taken out
};

Outcome run(const std::vector<std::string>& argv, const RunOptions& options = {});

// A fresh folder under TMPDIR, removed with all it holds when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::vector<std::string> names() const;  // sorted

 private:
  std::string path_;
};

}  // namespace zanopress_test
