// COPY: joining in ASCII mode (Ctrl-Z), binary copies, /A and /B, and the refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/command/tests/interpreter_run.h"

namespace command_test {
namespace {

namespace fs = std::filesystem;

class CopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir() / "a.txt", std::string{"abc\x1A"
                                            "def"});
    write_file(dir() / "b.txt", "xyz");
  }
  const fs::path& dir() const { return temp_.path(); }
  TempFolder temp_;
};

TEST_F(CopyTest, JoinsAndCopiesWithTheModesOfTheirSwitches) {
  const std::string copied = "        1 Datei(en) kopiert\r\n";
  const struct {
    const char* command;
    std::string result;
  } cases[] = {
      {"copy a.txt + b.txt c.txt", "abcxyz\x1A"},  // ASCII join: each to its Ctrl-Z, one appended
      {"copy a.txt+b.txt c.txt", "abcxyz\x1A"},    // "+" touching the names
      {"COPY A.TXT +B.TXT c.txt", "abcxyz\x1A"},   // names without regard to case
      {"copy /b a.txt + b.txt c.txt",
       "abc\x1A"
       "defxyz"},  // binary: whole files, nothing appended
      {"copy a.txt /b + b.txt c.txt",
       "abc\x1A"
       "defxyz"},                                 // /B for the name before and those after
      {"copy a.txt + b.txt /b c.txt", "abcxyz"},  // a ASCII; b and c binary
      {"copy a.txt + b.txt c.txt /b", "abcxyz"},  // only the destination binary
      {"copy a.txt c.txt",
       "abc\x1A"
       "def"},                             // a plain copy is binary
      {"copy a.txt /a c.txt", "abc\x1A"},  // /A for the source and destination
      {"copy a.txt c.txt /a",
       "abc\x1A"
       "def\x1A"},  // /A for the destination only
      {"copy /a a.txt /b c.txt",
       "abc\x1A"
       "def"},  // the later switch wins for the name
  };
  for (const auto& c : cases) {
    fs::remove(dir() / "c.txt");
    const Result r = run(dir(), c.command);
    EXPECT_EQ(r.exit_code, 0) << c.command << "\n" << r.err;
    EXPECT_EQ(r.out, copied) << c.command;
    EXPECT_EQ(read_file(dir() / "c.txt"), c.result) << c.command;
  }
}

TEST_F(CopyTest, CopiesIntoADirectoryKeepingNameAndTime) {
  fs::create_directory(dir() / "sub");
  set_time(dir() / "a.txt", "2020-05-06 07:08");
  const Result r = run(dir(), "copy a.txt sub");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(dir() / "sub" / "a.txt"), read_file(dir() / "a.txt"));
  EXPECT_EQ(fs::last_write_time(dir() / "sub" / "a.txt"), fs::last_write_time(dir() / "a.txt"));
}

TEST_F(CopyTest, WildcardsTakeOnlyFilesWithNormalAttributes) {
  // A pipe would block the copy for ever; a hidden file is left alone as DOS left it.
  write_file(dir() / ".versteckt.txt", "geheim");
  ASSERT_EQ(mkfifo((dir() / "rohr.txt").c_str(), 0600), 0);
  fs::create_directory(dir() / "sub");
  const Result r = run(dir(), "copy *.txt sub");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "        2 Datei(en) kopiert\r\n");
  std::vector<std::string> copied;
  for (const auto& e : fs::directory_iterator(dir() / "sub")) copied.push_back(e.path().filename().string());
  std::sort(copied.begin(), copied.end());
  EXPECT_EQ(copied, (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(CopyTest, RefusalsLeaveNoPartialDestinationAndKeepAnOldOne) {
  const struct {
    const char* command;
    const char* message;  // on standard error
  } cases[] = {
      {"copy + a.txt c.txt", "Syntaxfehler"},
      {"copy a.txt + b.txt +", "Syntaxfehler"},
      {"copy a.txt + missing.txt c.txt", "Datei nicht gefunden - missing.txt"},
      {"copy a.txt + b.txt b.txt", "Inhalt der Zieldatei vor dem Kopieren verloren"},
      {"copy a.txt + b.txt", "Inhalt der Zieldatei vor dem Kopieren verloren"},  // into a.txt itself
      {"copy a.txt A.TXT", "Datei kann nicht auf sich selbst kopiert werden"},
      {"copy", "Erforderlicher Parameter fehlt"},
      {"copy a.txt *.bak", "Ung\x81ltiger Dateiname"},
  };
  for (const auto& c : cases) {
    write_file(dir() / "c.txt", "old");
    const Result r = run(dir(), c.command);
    EXPECT_EQ(r.exit_code, 1) << c.command;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.command << "\n" << r.err;
    EXPECT_EQ(read_file(dir() / "c.txt"), "old") << c.command;
    EXPECT_EQ(read_file(dir() / "a.txt"), std::string{"abc\x1A"
                                                      "def"})
        << c.command;
    EXPECT_EQ(read_file(dir() / "b.txt"), "xyz") << c.command;
  }
  // Nothing else was left behind: no temporary file, no destination of a refused join.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

TEST_F(CopyTest, JoinOfTheMenuPrintJob) {
  write_file(dir() / "text1.tmp", "$OEM\r\nKopf\r\n");
  write_file(dir() / "text2.tmp", std::string{"Liste ~~\r\n\x1A"});
  const Result r = run(dir(), "copy text1.tmp + text2.tmp text3.tmp");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(dir() / "text3.tmp"), std::string{"$OEM\r\nKopf\r\nListe ~~\r\n\x1A"});
}

}  // namespace
}  // namespace command_test
