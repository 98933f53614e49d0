// A fresh directory for one test, made the working directory while the test runs; the
// old working directory comes back and the directory goes away at the end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace dos::testing {

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "dos-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = std::filesystem::canonical(pattern);
    std::filesystem::current_path(root_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_cwd_);
    std::error_code ignored;
    // A test may have left a directory without write permission behind.
    for (auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
  }

  // Writes a file below the directory, making the directories above it.
  void make_file(const std::string& relative, const std::string& content = "") const {
    const auto path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream{path, std::ios::binary} << content;
  }
  std::string read_file(const std::string& relative) const {
    std::ifstream in{root_ / relative, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, {}};
  }
  std::string host(const std::string& relative) const { return (root_ / relative).string(); }
  // The directory as DOS shows it in a full path: "C:\TMP\DOS-TEST-AB12CD".
  std::string dos_root() const {
    std::string dos = "C:";
    for (char c : root_.string()) dos += c == '/' ? '\\' : (c >= 'a' && c <= 'z' ? char(c - 32) : c);
    return dos;
  }

  std::filesystem::path root_;

 private:
  std::filesystem::path old_cwd_;
};

}  // namespace dos::testing
