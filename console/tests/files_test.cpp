#include "console/files.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/channels.h"
#include "console/tests/channels_support.h"
#include "platform/dos/files.h"

namespace console {
namespace {

using console_test::raised;
using FilesTest = console_test::ChannelTest;

TEST_F(FilesTest, DeletesEveryMatchingFileWithNormalAttributes) {
  folder.write("text1.tmp");
  folder.write("TEXT2.TMP");
  folder.write("text3.tmp.bak");
  folder.write("bleibt.txt");
  folder.write(".versteckt.tmp");
  folder.write("ordner.tmp/inner.tmp");
  ASSERT_EQ(mkfifo(folder.file("rohr.tmp").c_str(), 0600), 0);

  file_delete(Text{"*.TMP"});
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(folder.path()))
    left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".versteckt.tmp", "bleibt.txt", "ordner.tmp", "rohr.tmp",
                                            "text3.tmp.bak"}));

  file_delete(Text{"BLEIBT.TXT"});
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "bleibt.txt"));
  file_delete(Text{"ordner.tmp\\inner.?mp"});
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "ordner.tmp/inner.tmp"));
  file_delete(Text{"text3.tmp.ba??"});  // "?" at the end of its part: one character or none
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "text3.tmp.bak"));
}

TEST_F(FilesTest, DeleteRaisesItsErrors) {
  folder.write("offen.txt");
  folder.write(".versteckt");
  std::filesystem::create_directory(folder.path() / "ordner");
  chan_open(Text{"offen.txt"}, 1, kModeInput);
  struct Case {
    const char* name;
    int expected;
  };
  const std::vector<Case> cases = {
      {"fehlt.txt", 53}, {"*.xyz", 53},   {"fehlt\\*.*", 53}, {"ordner", 53}, {".versteckt", 53},
      {"OFFEN.TXT", 55}, {"offen.*", 55}, {"a+b", 64},        {"a|b", 64},    {"Q:\\*.*", 68},
  };
  for (const Case& c : cases) EXPECT_EQ(raised([&] { file_delete(Text{c.name}); }), c.expected) << c.name;
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "offen.txt"));
}

TEST_F(FilesTest, ARefusedFileStopsTheDeletionAndEarlierOnesStayDeleted) {
  for (const char* name : {"a.dat", "b.dat", "c.dat", "d.dat", "e.dat"}) folder.write(name);
  std::filesystem::permissions(folder.path() / "c.dat", std::filesystem::perms::owner_read);  // read-only
  // The order in which DOS finds them decides which go before the refusal.
  const dos::Result<dos::Path> pattern = dos::resolve("*.dat");
  ASSERT_TRUE(pattern);
  const dos::Result<std::vector<dos::Found>> order = dos::find_entries(*pattern);
  ASSERT_TRUE(order);

  EXPECT_EQ(raised([] { file_delete(Text{"*.dat"}); }), 75);
  bool before = true;
  for (const dos::Found& f : *order) {
    const std::string& name = f.entry.host_name;
    SCOPED_TRACE(name);
    if (name == "c.dat") {
      before = false;
      EXPECT_TRUE(std::filesystem::exists(folder.path() / name));
    } else {
      EXPECT_EQ(std::filesystem::exists(folder.path() / name), !before);
    }
  }
}

TEST_F(FilesTest, RenamesAndRaisesItsErrors) {
  folder.write("alt.txt", "Inhalt");
  folder.write("da.txt");
  folder.write("offen.txt");
  std::filesystem::create_directories(folder.path() / "laufwerk");
  ASSERT_EQ(setenv("VERLINO_DRIVE_D", folder.file("laufwerk").c_str(), 1), 0);
  chan_open(Text{"offen.txt"}, 1, kModeOutput);
  struct Case {
    const char* from;
    const char* to;
    int expected;
  };
  const std::vector<Case> cases = {
      {"alt.txt", "da.txt", 58},
      {"fehlt.txt", "neu.txt", 53},
      {"fehlt\\a.txt", "neu.txt", 76},
      {"alt.txt", "fehlt\\neu.txt", 76},
      {"alt.txt", "n*.txt", 64},
      {"a?t.txt", "neu.txt", 64},
      {"alt.txt", "n;u.txt", 64},
      {"offen.txt", "neu.txt", 55},
      {"alt.txt", "OFFEN.TXT", 55},
      {"alt.txt", "D:\\neu.txt", 74},
      {"alt.txt", "Q:\\neu.txt", 68},
      // The new name is tested before the old one.
      {"a*.txt", "offen.txt", 55},
      {"offen.txt", "n*.txt", 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    EXPECT_EQ(raised([&] { file_rename(Text{c.from}, Text{c.to}); }), c.expected);
  }
  EXPECT_EQ(folder.read("alt.txt"), "Inhalt");
  unsetenv("VERLINO_DRIVE_D");

  file_rename(Text{"ALT.TXT"}, Text{"neu.txt"});
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "alt.txt"));
  EXPECT_EQ(folder.read("neu.txt"), "Inhalt");
}

TEST_F(FilesTest, ChangesTheDirectoryOfTheDrive) {
  std::filesystem::create_directories(folder.path() / "Unter/tiefer");
  folder.write("datei");
  file_change_dir(Text{"unter\\TIEFER"});
  EXPECT_EQ(std::filesystem::current_path(), folder.path() / "Unter/tiefer");
  file_change_dir(Text{"..\\.."});
  EXPECT_EQ(std::filesystem::current_path(), folder.path());

  struct Case {
    const char* path;
    int expected;
  };
  const std::vector<Case> cases = {
      {"fehlt", 76}, {"datei", 76}, {"", 76}, {"Q:\\", 76}, {"a|b", 76},
  };
  for (const Case& c : cases) EXPECT_EQ(raised([&] { file_change_dir(Text{c.path}); }), c.expected) << c.path;
  EXPECT_EQ(std::filesystem::current_path(), folder.path());
}

TEST_F(FilesTest, ARefusedDirectoryChangeIsAnAccessError) {
  std::filesystem::create_directory(folder.path() / "zu");
  std::filesystem::permissions(folder.path() / "zu", std::filesystem::perms::none);
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  // Root may enter any directory; the refusal is seen by an ordinary user.
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    _exit(raised([] { file_change_dir(Text{"zu"}); }));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "cannot take an ordinary user's identity";
  EXPECT_EQ(WEXITSTATUS(status), 75);
}

}  // namespace
}  // namespace console
