// Runs a program as a user would from a shell, for the print tools' tests: in a folder of
// the test's choosing, with its environment changed as asked, stdout and stderr apart.
#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace zanopress_test {

struct Outcome {
  int exit_code = -1;  // 128 + signal when a signal ended it
  std::string out;
  std::string err;
};

struct RunOptions {
  std::string cwd;                     // empty: the test's own
  std::vector<std::string> env;        // NAME=VALUE put in, after unset_env is taken out
  std::vector<std::string> unset_env;  // names taken out
};

Outcome run(const std::vector<std::string>& argv, const RunOptions& options = {});

// A fresh folder of the test's own, removed with all it holds when the object goes, with
// host paths as the print tools take them.
class TempDir {
 public:
  std::string path() const { return folder_.path().string(); }
  std::string file(const std::string& name) const { return (folder_ / name).string(); }
  void write(const std::string& name, const std::string& bytes) const {
    test_support::write_file(folder_ / name, bytes);
  }
  std::vector<std::string> names() const;  // sorted

 private:
  test_support::TempFolder folder_;
};

}  // namespace zanopress_test
