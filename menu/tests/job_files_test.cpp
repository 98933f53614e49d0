// verlino's job files (text1.tmp, text2.tmp, text3.tmp, replace.tmp) against what a
// working folder may hold: names that CP437 shows with control codes, links and special
// files in the job files' places. The real verlino on a pseudo-terminal, with the real
// interpreter.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menu/tests/verlino_session.h"

namespace {

using menu_test::VerlinoSession;
using namespace std::chrono_literals;

bool holds(const std::vector<std::string>& lines, const std::string& piece) {
  for (const auto& line : lines)
    if (line.find(piece) != std::string::npos) return true;
  return false;
}

// "→" is CP437's Ctrl-Z, which ends a DOS text, and "♪" its CR, which ends a line: as
// those bytes in the listing they would cut the job short or split an entry.
TEST(JobFiles, NamesWithControlCodeGlyphsKeepTheWholeListing) {
  VerlinoSession session;
  auto& terminal = session.terminal();
  ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
  const auto folder = session.work() / "Namen";
  std::filesystem::create_directory(folder);
  for (const char* name : {"a.txt",
                           "b\xe2\x86\x92"
                           "c.txt",
                           "\xe2\x99\xaanote.txt", "zz.txt"})
    test_support::write_file(folder / name, "x");

  terminal.send("1Namen\r");
  ASSERT_TRUE(terminal.wait_until([&] { return session.menu_shown() && terminal.cursor().visible; }, 10s))
      << terminal.dump();
  const std::string job = test_support::read_file(session.work() / "text3.tmp");
  EXPECT_EQ(job.find('\x1a'), job.size() - 1) << "one Ctrl-Z, the join's own, at the very end";
  const auto lines = session.file_lines("text3.tmp");
  for (const char* entry : {" a.txt", " b?c.txt", " ?note.txt", " zz.txt"})
    EXPECT_TRUE(holds(lines, entry)) << entry << "\n" << job;
  EXPECT_TRUE(holds(lines, "        4 Datei(en)")) << job;
  EXPECT_TRUE(holds(lines, "Verzeichnis(se)")) << job;
}

// Each job file made a link to a file outside the folder, a link to nothing there, or a
// pipe. verlino's own (text1.tmp, replace.tmp, and text2.tmp, which it reads) are refused
// with the access error and its report; text3.tmp, the interpreter's join, is refused by
// the interpreter and the menu comes. Nothing waits, and nothing outside the folder changes.
TEST(JobFiles, ALinkOrAPipeInAJobFilesPlaceIsRefused) {
  enum class Kind { link, dangling_link, pipe };
  for (const char* job_file : {"text1.tmp", "text2.tmp", "text3.tmp", "replace.tmp"})
    for (const Kind kind : {Kind::link, Kind::dangling_link, Kind::pipe}) {
      SCOPED_TRACE(std::string(job_file) + (kind == Kind::link            ? " a link"
                                            : kind == Kind::dangling_link ? " a link to nothing"
                                                                          : " a pipe"));
      test_support::TempFolder elsewhere;
      test_support::write_file(elsewhere / "fremd.txt", "fremd");
      VerlinoSession session({}, [&](const std::filesystem::path& work) {
        const auto place = work / job_file;
        if (kind == Kind::link) std::filesystem::create_symlink(elsewhere / "fremd.txt", place);
        if (kind == Kind::dangling_link) std::filesystem::create_symlink(elsewhere / "neu.txt", place);
        if (kind == Kind::pipe) {
          ASSERT_EQ(mkfifo(place.c_str(), 0600), 0);
        }
      });
      auto& terminal = session.terminal();
      if (std::string(job_file) == "text3.tmp") {
        ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
      } else {
        ASSERT_TRUE(terminal.wait_for_text("Pfad-/Datei-Zugriffsfehler", 10s)) << terminal.dump();
        ASSERT_TRUE(terminal.wait_for_text("Beliebige Taste zum Fortsetzen")) << terminal.dump();
        int exit_code = -1;
        for (int tries = 0; tries < 50 && exit_code == -1; ++tries) {
          terminal.send("x");
          exit_code = terminal.wait_exit(200ms);
        }
        EXPECT_EQ(exit_code, 1) << "an end through the error report";
      }
      EXPECT_EQ(test_support::read_file(elsewhere / "fremd.txt"), "fremd");
      EXPECT_FALSE(std::filesystem::exists(elsewhere / "neu.txt"));
      const auto status = std::filesystem::symlink_status(session.work() / job_file);
      EXPECT_EQ(status.type(),
                kind == Kind::pipe ? std::filesystem::file_type::fifo : std::filesystem::file_type::symlink);
    }
}

}  // namespace
