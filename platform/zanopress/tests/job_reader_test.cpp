// The job read from its file in blocks gives the same lines, at the same offsets, as the
// job held whole: also where a line end, a Ctrl-Z or a long line meets the edge of a block.
#include "platform/zanopress/job_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace zanopress {
namespace {

constexpr std::size_t kBlock = 1 << 16;  // the reader's block

using Lines = std::vector<std::pair<std::uint64_t, std::string>>;

Lines lines_of(JobReader& reader) {
  Lines out;
  std::string_view line;
  for (std::uint64_t offset = reader.offset(); reader.next(line); offset = reader.offset())
    out.emplace_back(offset, std::string(line));
  return out;
}

// `head` filled up with "x" lines until `tail` starts `at` bytes into the file.
std::string placed_at(std::size_t at, const std::string& tail) {
  std::string text;
  while (text.size() + 64 < at) text += std::string(62, 'x') + "\r\n";
  text += std::string(at - text.size() - 2, 'y') + "\r\n";
  return text + tail;
}

TEST(JobReader, BlocksGiveTheLinesOfTheWholeText) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"CR LF split by the block's edge", placed_at(kBlock - 1, "\r\nnext\r\n")},
      {"a lone CR at the block's edge", placed_at(kBlock - 1, "\rnext")},
      {"LF right after the edge", placed_at(kBlock, "\nnext\r\n")},
      {"Ctrl-Z in the second block", placed_at(kBlock + 10,
                                               "end\x1a"
                                               "after\r\n")},
      {"Ctrl-Z as the block's last byte", placed_at(kBlock - 1,
                                                    "\x1a"
                                                    "after")},
      {"a line longer than three blocks", "a\r\n" + std::string(3 * kBlock + 5, 'L') + "\r\nz"},
      {"nothing after the last line end", placed_at(kBlock, "")},
      {"an empty file", ""},
  };
  for (const Case& c : cases) {
    test_support::TempFolder dir;
    dir.write("job", c.text);
    JobReader whole(c.text);
    const Lines expected = lines_of(whole);
    JobReader blocks(open(dir.file("job").c_str(), O_RDONLY));
    EXPECT_EQ(lines_of(blocks), expected) << c.what;
    EXPECT_EQ(blocks.error(), 0) << c.what;

    // Going back to any line's start gives the same lines from there on.
    if (expected.size() < 2) continue;
    const auto from = expected[expected.size() / 2];
    blocks.seek(from.first);
    whole.seek(from.first);
    EXPECT_EQ(lines_of(blocks), lines_of(whole)) << c.what;
  }
}

TEST(JobReader, AReadErrorEndsTheTextAndIsTold) {
  JobReader reader(open("/proc/self/mem", O_RDONLY));  // reading at offset 0 fails
  std::string_view line;
  EXPECT_FALSE(reader.next(line));
  EXPECT_NE(reader.error(), 0);
}

}  // namespace
}  // namespace zanopress
