// replace_in_file on real files, in-process: it uses only texts and file channels.
#include "menu/replace_in_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "console/channels.h"
#include "console/run_error.h"
#include "console/text.h"
#include "tests/support/temp_folder.h"

namespace {

using console::Text;
using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

struct ReplaceCase {
  const char* what;
  std::string before;
  std::string search;
  std::string replacement;
  std::string after;
};

// Shown instead of the case's raw bytes where a test is listed or fails.
void PrintTo(const ReplaceCase& c, std::ostream* out) {
  *out << c.what;
}

class ReplaceInFile : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceInFile, RewritesTheFileInPlace) {
  const ReplaceCase& c = GetParam();
  TempFolder folder;
  write_file(folder / "text2.tmp", c.before);
  const auto elsewhere = std::filesystem::temp_directory_path();
  std::filesystem::current_path(elsewhere);

  // The folder is handed over as the directory to make current, as a DOS path.
  menu::replace_in_file(Text{folder.path().string()}, Text{"text2.tmp"}, Text{c.search}, Text{c.replacement});

  EXPECT_EQ(read_file(folder / "text2.tmp"), c.after);
  EXPECT_FALSE(std::filesystem::exists(folder / "replace.tmp"));
  // The directory stays current afterwards; a refused empty search touches nothing.
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(),
                                          c.search.empty() ? elsewhere : folder.path()));
  // Both channels are closed again: the next routine finds channel 1 free.
  EXPECT_EQ(console::chan_next_free(), 1);
}

const ReplaceCase kCases[] = {
    {"one tilde", "~\r\n", "~", "~~", "~~\r\n"},
    {"two adjacent tildes", "~~\r\n", "~", "~~", "~~~~\r\n"},
    {"tildes between other characters", "a~b~~c ~\r\n", "~", "~~", "a~~b~~~~c ~~\r\n"},
    {"no tilde", "Verzeichnis von C:\\\r\n", "~", "~~", "Verzeichnis von C:\\\r\n"},
    {"several lines and empty ones", "~x\r\n\r\ny\r\n~\r\n", "~", "~~", "~~x\r\n\r\ny\r\n~~\r\n"},
    {"last line without line end", "a~\r\nb~", "~", "~~", "a~~\r\nb~~\r\n"},
    {"CR-only line ends", "a\rb~\r~c\r", "~", "~~", "a\r\nb~~\r\n~~c\r\n"},
    {"cut at a Ctrl-Z",
     "a~\r\nb~\x1A"
     "c~\r\nd\r\n",
     "~", "~~", "a~~\r\nb~~\r\n"},
    {"joined occurrence not searched again", "aabb\r\n", "ab", "", "ab\r\n"},
    {"replacement ending at the line end", "x~\r\n", "~", "~~", "x~~\r\n"},
    {"empty file stays empty", "", "~", "~~", ""},
    {"empty search leaves the file alone", "a~\rb", "", "~~", "a~\rb"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceInFile, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReplaceCase>& info) {
                           std::string name;
                           for (const char ch : std::string(info.param.what))
                             if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                           return name;
                         });

// Each failure raises its run-time error and leaves the file as it was.
TEST(ReplaceInFileFailures, RaiseTheirErrorAndLeaveTheFile) {
  struct FailureCase {
    const char* what;
    const char* directory;
    const char* file_name;
    bool second_channel_taken;
    bool read_only;
    int code;
    const char* work_file;  // what replace.tmp holds afterwards, or nullptr when it is not there
  };
  const FailureCase cases[] = {
      {"directory missing", "fehlt", "text2.tmp", false, false, 76, nullptr},
      {"file missing", ".", "fehlt.tmp", false, false, 53, nullptr},
      // Channel 1 is free and channel 2 taken: the work file cannot be opened on 2.
      {"work channel already open", ".", "text2.tmp", true, false, 55, nullptr},
      // Refused at the delete: the new content stays complete in the work file.
      {"read-only file", ".", "text2.tmp", false, true, 75, "a~~\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    write_file(folder / "text2.tmp", "a~\r\n");
    if (c.read_only)
      std::filesystem::permissions(folder / "text2.tmp", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
    std::filesystem::current_path(folder.path());
    if (c.second_channel_taken) console::chan_open(Text{"other.txt"}, 2, console::kModeOutput);

    int code = 0;
    try {
      menu::replace_in_file(Text{c.directory}, Text{c.file_name}, Text{"~"}, Text{"~~"});
    } catch (const console::RunError& error) {
      code = error.code;
    }
    console::chan_close({});

    EXPECT_EQ(code, c.code);
    EXPECT_EQ(read_file(folder / "text2.tmp"), "a~\r\n");
    EXPECT_EQ(std::filesystem::exists(folder / "replace.tmp"), c.work_file != nullptr);
    if (c.work_file) {
      EXPECT_EQ(read_file(folder / "replace.tmp"), c.work_file);
    }
  }
}

}  // namespace
