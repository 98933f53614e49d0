#include "tests/install/tree_session.h"

#include <gtest/gtest.h>

#include "tests/pty/pty_terminal.h"
#include "tests/support/temp_folder.h"

namespace install_test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::set<std::string>& installed_files() {
  static const std::set<std::string> files = {
      "bin/verlino",
      "bin/zanview",
      "bin/zanprint",
      "bin/mutari",
      "lib/verlino/command.com",
      "share/verlino/anleit.txt",
      "share/man/man1/verlino.1.gz",
      "share/man/man1/zanview.1.gz",
      "share/man/man1/zanprint.1.gz",
      "share/man/man1/mutari.1.gz",
      "share/doc/verlino/copyright",
      "share/doc/verlino/changelog.gz",
  };
  return files;
}

std::set<std::string> files_below(const fs::path& prefix) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(prefix))
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), prefix).string());
  return files;
}

namespace {

// The menu stands complete and waits for a key: the F2 line is drawn and the cursor
// waits behind it.
bool menu_waiting(pty_test::Terminal& terminal) {
  return terminal.wait_until(
      [&] {
        const auto cursor = terminal.cursor();
        return cursor.row == 23 && cursor.column == 68 &&
               terminal.row_text(23).starts_with("        (F2) - Anleitung zu Zanopress ausdrucken");
      },
      10s);
}

}  // namespace

void expect_tree_works(const fs::path& prefix) {
  test_support::TempFolder folders;
  const fs::path work = folders / "leer";
  const fs::path listed = folders / "liste";
  // The job files where the test can look at them; the start folder gets nothing.
  const fs::path jobs = folders / "auftrag";
  fs::create_directory(work);
  fs::create_directory(listed);
  fs::create_directory(jobs);
  test_support::write_file(listed / "merkmal-der-liste.txt", "x");

  pty_test::Options options;
  options.cwd = work.string();
  options.env = {"PATH=" + (prefix / "bin").string() + ":/usr/bin:/bin", "VERLINO_JOB_DIR=" + jobs.string()};
  options.unset_env = {"COMSPEC", "LPDEST", "PRINTER", "COLORTERM", "ZANOPRESS_PDF_DIR"};
  pty_test::Terminal terminal({(prefix / "bin" / "verlino").string()}, options);
  ASSERT_TRUE(menu_waiting(terminal)) << terminal.dump();

  // A path change: the listing and the join run through the tree's interpreter, the only
  // one there is to run. The path is typed as a DOS user types it.
  std::string dos_path = "C:" + listed.string();
  for (char& c : dos_path)
    if (c == '/') c = '\\';
  terminal.send("1" + dos_path + "\r");
  ASSERT_TRUE(terminal.wait_until(
      [&] {
        return test_support::read_file(jobs / "text3.tmp").find("merkmal-der-liste.txt") !=
                   std::string::npos &&
               terminal.cursor().row == 23 && terminal.cursor().column == 68;
      },
      10s))
      << "text3.tmp:\n"
      << test_support::read_file(jobs / "text3.tmp") << terminal.dump();
  const std::string job = test_support::read_file(jobs / "text3.tmp");
  EXPECT_TRUE(job.starts_with("$OEM\r\n")) << job;
  EXPECT_EQ(job.back(), '\x1a') << "the interpreter's join ends with one Ctrl-Z";

  // F1: the tree's manual in zanview, though the empty folder holds none.
  terminal.send("\x1bOP");
  ASSERT_TRUE(terminal.wait_until(
      [&] {
        const std::string status = terminal.row_text(25);
        return status.find("anleit.txt") != std::string::npos &&
               status.find("Seite 1 von") != std::string::npos;
      },
      10s))
      << terminal.dump();
  // The status line ends the name with the tree's folder for the manual.
  EXPECT_NE(terminal.row_text(25).find("verlino/anleit.txt"), std::string::npos) << terminal.row_text(25);
  EXPECT_NE(terminal.row_text(1).find("Z a n o p r e s s"), std::string::npos) << terminal.dump();
  EXPECT_NE(terminal.row_text(6).find("Anleitung, ausgegeben am"), std::string::npos) << terminal.dump();
  terminal.send("\x1b");
  ASSERT_TRUE(menu_waiting(terminal)) << terminal.dump();

  terminal.send("\x1b");
  ASSERT_TRUE(terminal.wait_for_text(14, "..... und Tschüß")) << terminal.dump();
  EXPECT_EQ(terminal.wait_exit(10s), 0);
  EXPECT_EQ(files_below(jobs), std::set<std::string>{}) << "the job files are gone, nothing else was left";
  EXPECT_EQ(files_below(work), std::set<std::string>{}) << "nothing of verlino in the start folder";
}

}  // namespace install_test
