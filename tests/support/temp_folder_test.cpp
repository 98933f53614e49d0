#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReadFile, GivesTheWholeFileAndNothingWhereTheReadFails) {
  test_support::TempFolder folder;
  // Larger than a stream buffer holds at once, with bytes that end no C string.
  std::string bytes(200'000, 'x');
  bytes[0] = '\0';
  bytes[65'536] = '\x1a';
  bytes.back() = '\n';
  folder.write("big.bin", bytes);
  EXPECT_EQ(folder.read("big.bin"), bytes);
  EXPECT_EQ(folder.read("missing"), "");
  // A folder opens as a file and then fails to read, as a file of /proc does whose process
  // has just gone: nothing, instead of an exception.
  folder.write("sub/file", "x");
  EXPECT_EQ(folder.read("sub"), "");
}

}  // namespace
