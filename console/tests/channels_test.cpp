#include "console/channels.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/detail/channels.h"
#include "console/detail/file_errors.h"
#include "console/tests/channels_support.h"
#include "tests/support/temp_folder.h"

namespace console {
namespace {

using console_test::raised;
using ChannelsTest = console_test::ChannelTest;

std::vector<std::string> read_all_lines(int channel) {
  std::vector<std::string> lines;
  while (chan_at_end(channel) == kFalse) {
    Text line;
    chan_read_line(channel, line);
    lines.push_back(line.bytes());
  }
  return lines;
}

TEST_F(ChannelsTest, ReadsLinesAndWritesThemBackByteForByte) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"CR alone ends a line", "a\rb\r", {"a", "b"}},
      {"LF inside a line", "a\nb\r\n", {"a\nb"}},
      {"CR LF at the end gives no empty line", "a\r\nb\r\n", {"a", "b"}},
      {"CR LF CR LF gives one empty last line", "a\r\n\r\n", {"a", ""}},
      {"a last line without line end", "a\r\nlast", {"a", "last"}},
      {"0 bytes", "", {}},
      {"the data end at a Ctrl-Z",
       "a\r\nb\x1a"
       "c\r\nd\r\n",
       {"a", "b"}},
      {"a Ctrl-Z first",
       "\x1a"
       "abc\r\n",
       {}},
      {"a Ctrl-Z after a line end", "a\r\x1a", {"a"}},
      {"NUL bytes are dropped", std::string("a\0b\r\n\0\0c", 9), {"ab", "c"}},
      {"a CR after stored LFs stays in the line", "a\n\rb\rc", {"a\n\rb", "c"}},
      {"only LFs before the CR", "\n\n\r\rx", {"\n\n\r", "x"}},
      {"empty lines of CRs", "\r\r", {"", ""}},
      {"CR then another byte", "a\rb", {"a", "b"}},
      {"CP437 and control bytes stay as they are",
       "\x84\x94\x81\xe1\xff\x01\t\r\n",
       {"\x84\x94\x81\xe1\xff\x01\t"}},
      {"a line longer than the buffer", std::string(700, 'x') + "\r\ny", {std::string(700, 'x'), "y"}},
      {"CR LF across the buffer's end", std::string(511, 'x') + "\r\nz", {std::string(511, 'x'), "z"}},
      {"Ctrl-Z right at the buffer's end",
       std::string(512, 'x') + "\x1a"
                               "y",
       {std::string(512, 'x')}},
      // The host's reads are 64 KiB: the same cases where one read ends and the next begins.
      {"CR LF across a host read's end",
       std::string(32767, 'a') + "\r\n" + std::string(32766, 'b') + "\r\nz",
       {std::string(32767, 'a'), std::string(32766, 'b'), "z"}},
      {"a CR after stored LFs across a host read's end",
       std::string(30000, 'a') + "\r\n" + std::string(30000, 'a') + "\r\n" + std::string(5531, 'b') +
           "\n\rc\r",
       {std::string(30000, 'a'), std::string(30000, 'a'), std::string(5531, 'b') + "\n\rc"}},
      {"Ctrl-Z right at a host read's end",
       std::string(32767, 'a') + "\r\n" + std::string(32767, 'b') + "\x1a" + "y",
       {std::string(32767, 'a'), std::string(32767, 'b')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.write("ein.txt", c.file);
    chan_open(Text{"ein.txt"}, 1, kModeInput);
    EXPECT_EQ(read_all_lines(1), c.lines);
    EXPECT_EQ(chan_at_end(1), kTrue);
    Text line{"unchanged"};
    EXPECT_EQ(raised([&] { chan_read_line(1, line); }), 62);
    EXPECT_EQ(line.bytes(), "unchanged");
    chan_close({1});

    chan_open(Text{"aus.txt"}, 2, kModeOutput);
    for (const std::string& l : c.lines) chan_print_line(2, Text{l});
    chan_close({2});
    std::string expected;
    for (const std::string& l : c.lines) expected += l + "\r\n";
    EXPECT_EQ(folder.read("aus.txt"), expected);
  }
}

TEST_F(ChannelsTest, LooksAtTheNextByteWithoutTakingIt) {
  folder.write("ein.txt", "a\r\nb");
  chan_open(Text{"ein.txt"}, 7, kModeInput);
  EXPECT_EQ(chan_at_end(7), kFalse);
  EXPECT_EQ(chan_at_end(7), kFalse);
  Text line;
  chan_read_line(7, line);
  EXPECT_EQ(line.bytes(), "a");
  EXPECT_EQ(chan_at_end(7), kFalse);
  chan_read_line(7, line);
  EXPECT_EQ(line.bytes(), "b");
  EXPECT_EQ(chan_at_end(7), kTrue);
}

TEST_F(ChannelsTest, ALineIsATextAtMost) {
  folder.write("lang.txt", std::string(32767, 'x') + "\r\n" + std::string(32768, 'y'));
  chan_open(Text{"lang.txt"}, 1, kModeInput);
  Text line;
  chan_read_line(1, line);
  EXPECT_EQ(line.length(), 32767);
  EXPECT_EQ(raised([&] { chan_read_line(1, line); }), 5);
}

TEST_F(ChannelsTest, AnExistingFileKeepsItsContentUntilTheFirstWriteOut) {
  folder.write("alt.txt", "alter Inhalt");
  chan_open(Text{"alt.txt"}, 1, kModeOutput);
  EXPECT_EQ(folder.read("alt.txt"), "alter Inhalt");
  chan_print_line(1, Text{"neu"});  // still in the buffer
  EXPECT_EQ(folder.read("alt.txt"), "alter Inhalt");
  chan_print_line(1, Text{std::string(600, 'x')});  // the buffer fills and is written out
  EXPECT_EQ(folder.read("alt.txt"), "neu\r\n" + std::string(507, 'x'));
  chan_close({1});
  EXPECT_EQ(folder.read("alt.txt"), "neu\r\n" + std::string(600, 'x') + "\r\n");

  folder.write("leer.txt", "alter Inhalt");
  chan_open(Text{"leer.txt"}, 1, kModeOutput);
  chan_close({1});
  EXPECT_EQ(folder.read("leer.txt"), "");
  chan_open(Text{"neu.txt"}, 1, kModeOutput);
  chan_close({1});
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "neu.txt"));
  EXPECT_EQ(folder.read("neu.txt"), "");
}

TEST_F(ChannelsTest, WritesALongTextAsOneLine) {
  chan_open(Text{"aus.txt"}, 1, kModeOutput);
  const std::string line(Text::kMaxLength, 'l');
  chan_print_line(1, Text{line});
  chan_close({1});
  EXPECT_EQ(folder.read("aus.txt"), line + "\r\n");
}

TEST_F(ChannelsTest, NumbersChannelsAndClosesThem) {
  EXPECT_EQ(chan_next_free(), 1);
  chan_open(Text{"a"}, 1, kModeOutput);
  chan_open(Text{"b"}, 3, kModeOutput);
  EXPECT_EQ(chan_next_free(), 2);
  EXPECT_EQ(chan_next_free(), 2);  // it reserves nothing
  chan_open(Text{"c"}, 2, kModeOutput);
  EXPECT_EQ(chan_next_free(), 4);
  EXPECT_EQ(raised([] { chan_close({9}); }), 0);
  EXPECT_EQ(raised([] { chan_close({0, 256, -1}); }), 0);
  chan_close({2});
  EXPECT_EQ(chan_next_free(), 2);
  chan_print_line(1, Text{"eins"});
  chan_print_line(3, Text{"drei"});
  chan_close({});
  EXPECT_EQ(chan_next_free(), 1);
  EXPECT_EQ(folder.read("a"), "eins\r\n");
  EXPECT_EQ(folder.read("b"), "drei\r\n");
  chan_close({});  // nothing open: nothing happens
}

TEST_F(ChannelsTest, RaisesTheErrorOfEveryMisuse) {
  folder.write("da.txt", "x\r\n");
  folder.write("nur.txt");
  std::filesystem::permissions(folder.path() / "nur.txt", std::filesystem::perms::owner_read);
  std::filesystem::create_directory(folder.path() / "ordner");
  chan_open(Text{"da.txt"}, 10, kModeInput);
  chan_open(Text{"aus.txt"}, 11, kModeOutput);

  struct Case {
    const char* what;
    std::function<void()> operation;
    int expected;
  };
  Text line;
  const std::vector<Case> cases = {
      {"an empty name", [] { chan_open(Text{}, 1, kModeInput); }, 52},
      {"channel 0", [] { chan_open(Text{"da.txt"}, 0, kModeInput); }, 52},
      {"channel 256", [] { chan_open(Text{"da.txt"}, 256, kModeInput); }, 52},
      {"a name is checked before the number", [] { chan_open(Text{"a*"}, 0, kModeInput); }, 64},
      {"a wildcard *", [] { chan_open(Text{"*.txt"}, 1, kModeOutput); }, 64},
      {"a wildcard ?", [] { chan_open(Text{"da.tx?"}, 1, kModeInput); }, 64},
      {"a forbidden character", [] { chan_open(Text{"a+b.txt"}, 1, kModeOutput); }, 64},
      {"a control character", [] { chan_open(Text{"a\tb"}, 1, kModeOutput); }, 64},
      {"an unknown drive", [] { chan_open(Text{"Q:\\a.txt"}, 1, kModeOutput); }, 68},
      {"a channel in use", [] { chan_open(Text{"da.txt"}, 10, kModeInput); }, 55},
      {"output of a file open for input", [] { chan_open(Text{"DA.TXT"}, 1, kModeOutput); }, 55},
      {"output of a file open for output", [] { chan_open(Text{".\\ordner\\..\\aus.txt"}, 1, kModeOutput); },
       55},
      {"a missing file", [] { chan_open(Text{"fehlt.txt"}, 1, kModeInput); }, 53},
      {"a missing path for input", [] { chan_open(Text{"fehlt\\a.txt"}, 1, kModeInput); }, 76},
      {"a missing path for output", [] { chan_open(Text{"fehlt\\a.txt"}, 1, kModeOutput); }, 76},
      {"a directory for input", [] { chan_open(Text{"ordner"}, 1, kModeInput); }, 75},
      {"a directory for output", [] { chan_open(Text{"ordner"}, 1, kModeOutput); }, 75},
      {"a read-only file for output", [] { chan_open(Text{"nur.txt"}, 1, kModeOutput); }, 75},
      {"a mode that is neither", [] { chan_open(Text{"da.txt"}, 1, 3); }, 5},
      {"print to a channel not open", [] { chan_print_line(1, Text{"x"}); }, 52},
      {"print to channel 0", [] { chan_print_line(0, Text{"x"}); }, 52},
      {"print to an input channel", [] { chan_print_line(10, Text{"x"}); }, 54},
      {"read from a channel not open", [&] { chan_read_line(1, line); }, 52},
      {"read from an output channel", [&] { chan_read_line(11, line); }, 62},
      {"the end of a channel not open", [] { chan_at_end(1); }, 52},
      {"the end of an output channel", [] { chan_at_end(11); }, 54},
      {"a file may be open for input twice", [] { chan_open(Text{"da.txt"}, 12, kModeInput); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(raised(c.operation), c.expected);
    // A failing open leaves the table as it was.
    EXPECT_EQ(chan_next_free(), 1);
  }
  EXPECT_EQ(chan_at_end(10), kFalse);
  chan_print_line(11, Text{"danach"});  // the failed print left the screen chosen again
  chan_close({11});
  EXPECT_EQ(folder.read("aus.txt"), "danach\r\n");
}

// Runs `body` in a child process and gives its exit code; the child's limits and
// namespaces stay its own.
int in_child(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// How a disk can be full for a test: a file system of its own with no room left, or a
// limit on the size of the files that the process writes.
enum class Full { file_system, size_limit };

// Runs `body` in a child in which the folder `full` (below the working directory) is on a
// disk with `room` bytes left (a multiple of 4096) of the kind asked for; 200 when this
// machine lets no test make one.
int on_full_disk(Full kind, const std::string& full, const std::function<int()>& body, std::size_t room = 0) {
  return in_child([&] {
    if (kind == Full::size_limit) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
      const rlimit limit{room, room};
      return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? body() : 200;
    }
    // A small file system in a mount namespace that only the child sees, filled up to the
    // room asked for.
    constexpr std::size_t kSize = 4 << 20;
    if (geteuid() != 0 ? unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 : unshare(CLONE_NEWNS) != 0) return 200;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 200;
    const std::string size = "size=" + std::to_string(kSize);
    if (mount("verlino-test", full.c_str(), "tmpfs", 0, size.c_str()) != 0) return 200;
    const int filler = open((full + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (filler < 0) return 200;
    const std::string block(4096, 'f');
    for (std::size_t filled = 0; filled + room < kSize; filled += block.size())
      if (write(filler, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
    close(filler);
    return body();
  });
}

// Runs `body` (0, or the number of the step that went otherwise) on a full disk of each
// kind. Where this machine lets no test make one of them, the other is still checked and
// the test is reported as skipped with the reason, not as passed.
void on_each_full_disk(const std::string& full, const std::function<int()>& body, std::size_t room = 0) {
  std::string missing;
  for (const Full kind : {Full::size_limit, Full::file_system}) {
    const char* what = kind == Full::file_system ? "a file system of its own" : "a file size limit";
    SCOPED_TRACE(what);
    const int outcome = on_full_disk(kind, full, body, room);
    if (outcome == 200)
      missing += std::string(missing.empty() ? "" : "; ") + "this machine lets no test make " + what;
    else
      EXPECT_EQ(outcome, 0) << "the step that went otherwise";
  }
  if (!missing.empty()) GTEST_SKIP() << missing;
}

TEST_F(ChannelsTest, AFullDiskEndsTheWrite) {
  std::filesystem::create_directory(folder.path() / "voll");
  on_each_full_disk(folder.file("voll"), [] {
    // The buffer is written when it is full: the 513th byte finds the disk full.
    chan_open(Text{"voll\\aus.txt"}, 1, kModeOutput);
    chan_print_line(1, Text{std::string(510, 'x')});
    if (raised([] { chan_print_line(1, Text{"y"}); }) != 61) return 1;
    chan_close({1});  // what DOS did not take is gone; closing reports nothing more

    // What is left in the buffer is written at the close; a failing close gives the channel up.
    chan_open(Text{"voll/aus.txt"}, 1, kModeOutput);
    chan_print_line(1, Text{"x"});
    if (raised([] { chan_close({1}); }) != 61) return 2;
    if (chan_next_free() != 1) return 3;
    if (raised([] { chan_close({1}); }) != 0) return 4;
    return 0;
  });
}

// A disk that fills up after a good deal has been written: the print whose bytes DOS would
// have written out in the first sector that does not fit raises 61, and the file holds
// what fitted, also where the channel writes in blocks larger than a sector.
TEST_F(ChannelsTest, ADiskThatFillsUpIsNoticedAtTheSectorThatDoesNotFit) {
  std::filesystem::create_directory(folder.path() / "voll");
  constexpr std::size_t kRoom = (2 << 20) + 3 * 4096;
  constexpr std::size_t kLine = 100;  // with its CR LF
  // The sector from kRoom on goes out when the byte after it comes.
  constexpr int kFailing = static_cast<int>((kRoom + 512) / kLine);
  on_each_full_disk(
      folder.file("voll"),
      [] {
        chan_open(Text{"voll\\aus.txt"}, 1, kModeOutput);
        const Text line{std::string(kLine - 2, 'z')};
        int print = 0;
        while (print < 2 * kFailing && raised([&] { chan_print_line(1, line); }) == 0) ++print;
        if (print != kFailing) return 1;
        if (raised([] { chan_close({1}); }) != 0) return 2;
        struct stat st;
        if (stat("voll/aus.txt", &st) != 0 || static_cast<std::size_t>(st.st_size) != kRoom) return 3;
        return 0;
      },
      kRoom);
}

// Room that the channel reserved on the disk ahead of its writing goes back at the close.
TEST_F(ChannelsTest, TheFileTakesNoMoreRoomThanItsBytes) {
  chan_open(Text{"aus.txt"}, 1, kModeOutput);
  for (int i = 0; i < 2000; ++i) chan_print_line(1, Text{std::string(98, 'r')});
  chan_close({1});
  struct stat st;
  ASSERT_EQ(stat(folder.file("aus.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 200000);
  EXPECT_LT(st.st_blocks * 512, st.st_size + 64 * 1024) << "blocks of 512 bytes: " << st.st_blocks;
}

TEST_F(ChannelsTest, ClosingEveryChannelGoesOnPastAFailure) {
  std::filesystem::create_directory(folder.path() / "voll");
  const int outcome = on_full_disk(Full::file_system, folder.file("voll"), [] {
    chan_open(Text{"voll\\aus.txt"}, 1, kModeOutput);
    chan_open(Text{"gut.txt"}, 2, kModeOutput);
    chan_print_line(1, Text{"verloren"});
    chan_print_line(2, Text{"erhalten"});
    if (raised([] { chan_close({}); }) != 61) return 1;
    return chan_next_free() == 1 ? 0 : 2;
  });
  if (outcome == 200) GTEST_SKIP() << "this machine lets no test mount a file system";
  EXPECT_EQ(outcome, 0) << "the step that went otherwise";
  EXPECT_EQ(folder.read("gut.txt"), "erhalten\r\n");
}

// Names that are not regular files: nothing is opened, nothing waits for a partner, and
// nothing outside the folder changes.
TEST_F(ChannelsTest, LinksAndSpecialFilesAreRefused) {
  test_support::TempFolder elsewhere;
  test_support::write_file(elsewhere / "fremd.txt", "fremd");
  std::filesystem::create_symlink(elsewhere / "fremd.txt", folder.path() / "link.txt");
  std::filesystem::create_symlink(elsewhere / "neu.txt", folder.path() / "leer.txt");
  ASSERT_EQ(mkfifo(folder.file("rohr").c_str(), 0600), 0);
  test_support::make_socket(folder.path() / "dose");

  for (const char* name : {"link.txt", "leer.txt", "rohr", "dose", "C:\\dev\\null", "C:\\dev\\zero"})
    for (const int mode : {kModeInput, kModeOutput}) {
      SCOPED_TRACE(std::string(name) + (mode == kModeInput ? " for input" : " for output"));
      EXPECT_EQ(raised([&] { chan_open(Text{name}, 1, mode); }), 75);
      EXPECT_EQ(chan_next_free(), 1);
      EXPECT_EQ(test_support::read_file(elsewhere / "fremd.txt"), "fremd");
      EXPECT_FALSE(std::filesystem::exists(elsewhere / "neu.txt"));
    }
  EXPECT_TRUE(std::filesystem::is_fifo(folder.path() / "rohr"));
}

TEST_F(ChannelsTest, NoFileHandleLeftIsTooManyFiles) {
  folder.write("da.txt");
  const int outcome = in_child([] {
    // Use up every descriptor under a low limit.
    const int spare = open("/dev/null", O_RDONLY);
    const rlimit low{16, 16};
    if (spare < 0 || setrlimit(RLIMIT_NOFILE, &low) != 0) return 100;
    while (dup(spare) >= 0) {
    }
    const int new_file = raised([] { chan_open(Text{"neu.txt"}, 1, kModeOutput); });
    const int old_file = raised([] { chan_open(Text{"da.txt"}, 1, kModeOutput); });
    const int input = raised([] { chan_open(Text{"da.txt"}, 1, kModeInput); });
    if (chan_next_free() != 1) return 101;
    return new_file == 67 && old_file == 67 && input == 53 ? 0 : 102;
  });
  EXPECT_EQ(outcome, 0);
}

TEST_F(ChannelsTest, ARunningProgramIsASharingViolation) {
  std::filesystem::copy_file("/bin/sleep", folder.path() / "schlaf");
  const pid_t sleeper = fork();
  if (sleeper == 0) {
    execl(folder.file("schlaf").c_str(), "schlaf", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Wait until the program runs from the copy.
  const std::string exe = "/proc/" + std::to_string(sleeper) + "/exe";
  std::error_code ignored;
  for (int i = 0; i < 500 && std::filesystem::read_symlink(exe, ignored) != folder.path() / "schlaf"; ++i)
    usleep(10'000);
  EXPECT_EQ(raised([] { chan_open(Text{"schlaf"}, 1, kModeOutput); }), 70);
  kill(sleeper, SIGKILL);
  waitpid(sleeper, nullptr, 0);
}

TEST(CriticalErrors, FollowTheTableOfDiskAndDevice) {
  struct Case {
    dos::Error report;
    int on_disk, on_device;
  };
  const std::vector<Case> cases = {
      {dos::Error::critical_sharing, 70, 70},         {dos::Error::critical_write_protected, 70, 70},
      {dos::Error::critical_bad_unit, 68, 68},        {dos::Error::critical_out_of_paper, 27, 27},
      {dos::Error::critical_write_fault, 25, 25},     {dos::Error::critical_not_ready, 71, 24},
      {dos::Error::critical_unknown_media, 72, 57},   {dos::Error::critical_read_fault, 57, 57},
      {dos::Error::critical_general_failure, 57, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.report));
    EXPECT_EQ(detail::critical_error(c.report, false), c.on_disk);
    EXPECT_EQ(detail::critical_error(c.report, true), c.on_device);
    // A refusal that is a critical error takes the table too, not 75.
    EXPECT_EQ(detail::refusal_error(c.report, true), c.on_device);
  }
  EXPECT_EQ(detail::refusal_error(dos::Error::sharing_violation, false), 70);
  EXPECT_EQ(detail::refusal_error(dos::Error::lock_violation, false), 70);
  EXPECT_EQ(detail::refusal_error(dos::Error::access_denied, false), 75);
}

TEST_F(ChannelsTest, AWriteProtectedMediumIsRefused) {
  std::filesystem::create_directory(folder.path() / "schreibgeschuetzt");
  // A read-only file system of its own, in a mount namespace that only the child sees.
  const int outcome = in_child([this] {
    if (geteuid() != 0 ? unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 : unshare(CLONE_NEWNS) != 0) return 200;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 200;
    if (mount("verlino-test", folder.file("schreibgeschuetzt").c_str(), "tmpfs", MS_RDONLY, nullptr) != 0)
      return 200;
    return raised([] { chan_open(Text{"schreibgeschuetzt\\neu.txt"}, 1, kModeOutput); });
  });
  if (outcome == 200) GTEST_SKIP() << "this machine lets no test mount a read-only file system";
  EXPECT_EQ(outcome, 70);
}

}  // namespace
}  // namespace console
