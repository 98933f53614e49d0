// verlino's job files (text1.tmp, text2.tmp, text3.tmp, replace.tmp) against what a
// working folder may hold: names that CP437 shows with control codes, links and special
// files in the job files' places. The real verlino on a pseudo-terminal, with the real
// interpreter.
#include <gtest/gtest.h>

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

}  // namespace
