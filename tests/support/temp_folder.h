// A folder of its own for one test, removed with everything in it when the test ends, so that
// tests run side by side without meeting; the fixture that makes it the working directory
// while a test runs; and the whole-file reads and writes that tests do in such a folder, and
// the socket files that they make there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// A file's bytes as they stand; empty when it cannot be read (also when a read fails midway).
std::string read_file(const std::filesystem::path& file);
// Writes the bytes as the file's whole content; throws std::runtime_error when it cannot.
void write_file(const std::filesystem::path& file, const std::string& bytes);
// Makes a socket file at `at` (bound, then closed: the name stays), for the tests of names
// that are no regular file; throws std::runtime_error when it cannot.
void make_socket(const std::filesystem::path& at);

class TempFolder {
 public:
  TempFolder();   // a new folder under the system's temporary folder, its path without links
  ~TempFolder();  // removes it, also what a test left without write permission
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }
  // A path below the folder as a string, as programs take it on their command line.
  std::string file(const std::string& relative) const { return (path_ / relative).string(); }

  // A file below the folder, its bytes as they stand.
  std::string read(const std::string& relative) const { return read_file(path_ / relative); }
  // Writes a file below the folder, making the folders above it.
  void write(const std::string& relative, const std::string& bytes = "") const;
  // The names in the folder itself, sorted.
  std::vector<std::string> names() const;

 private:
  std::filesystem::path path_;
};

// A test whose working directory is a fresh TempFolder while it runs; the old one comes back
// at the end.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TempFolder folder;

 private:
  std::filesystem::path old_cwd_;
};

}  // namespace test_support
