// zanprint finds its job as DOS finds a file, and the manual from any folder; zanview
// takes the same way (job_search), shown on the installed tree in tests/install.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace zanopress_test {
namespace {

using test_support::Outcome;
using test_support::run_program;

// What zanprint printed into a PDF, as text.
std::string pdf_text(const std::string& pdf) {
  const Outcome r = run_program({.argv = {"/usr/bin/pdftotext", pdf, "-"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

TEST(JobSearch, NamesAreFoundAsDosFindsThem) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // created with their name as content ("sub/" makes the folder)
    std::string named;               // "DIR/" stands for the test's folder
    const char* printed;             // the file whose content is printed; nullptr: not found
  };
  const Case cases[] = {
      {"another case", {"text3.tmp"}, "TEXT3.TMP", "text3.tmp"},
      {"the exact name first", {"text3.tmp", "TEXT3.TMP"}, "TEXT3.TMP", "TEXT3.TMP"},
      {"two that fit are none", {"Text3.tmp", "text3.TMP"}, "TEXT3.TMP", nullptr},
      {"folders too", {"sub/Job.txt"}, "SUB/JOB.TXT", "sub/Job.txt"},
      {"a full path", {"text3.tmp"}, "DIR/Text3.Tmp", "text3.tmp"},
      {"DOS's separator", {"sub/job.txt"}, "sub\\JOB.TXT", "sub/job.txt"},
      {"missing", {"text3.tmp"}, "text4.tmp", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempFolder dir;
    for (const std::string& file : c.files) {
      std::filesystem::create_directories(std::filesystem::path(dir.file(file)).parent_path());
      dir.write(file, "$OEM\r\nInhalt von " + file + "\r\n");
    }
    std::string named = c.named;
    if (named.starts_with("DIR/")) named = dir.path().string() + named.substr(3);
    const Outcome r = run_program({.argv = {ZANPRINT_PATH, "--pdf", "aus.pdf", named}, .cwd = dir.path()});
    if (c.printed == nullptr) {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.err, "zanprint: Datei " + named + " nicht gefunden.\r\n");
      EXPECT_FALSE(std::filesystem::exists(dir.file("aus.pdf")));
      continue;
    }
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(pdf_text(dir.file("aus.pdf")).find(std::string("Inhalt von ") + c.printed), std::string::npos)
        << pdf_text(dir.file("aus.pdf"));
  }
}

// The manual, named without a folder where none lies, comes from verlino's shared folder;
// printed without a printer, its PDF lands in the current folder, not in the system's.
TEST(JobSearch, TheManualFromAnyFolderAndItsPdfInTheCurrentOne) {
  test_support::TempFolder dir;
  const std::vector<std::string> no_server = {"CUPS_SERVER=" + dir.file("none.sock"),
                                              "HOME=" + dir.path().string(),
                                              "CUPS_SERVERROOT=" + dir.path().string()};
  const Outcome r = run_program({.argv = {ZANPRINT_PATH, "ANLEIT.TXT"},
                                 .cwd = dir.path(),
                                 .env = no_server,
                                 .unset_env = {"LPDEST", "PRINTER"}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("die Druckausgabe steht in anleit.pdf"), std::string::npos) << r.out;
  EXPECT_NE(pdf_text(dir.file("anleit.pdf")).find("Das Drucksystem"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ANLEIT_PATH).parent_path() / "anleit.pdf"));

  // A name with a folder means that folder.
  const Outcome in_folder =
      run_program({.argv = {ZANPRINT_PATH, "--pdf", "aus.pdf", "./anleit.txt"}, .cwd = dir.path()});
  EXPECT_EQ(in_folder.exit_code, 1);
  EXPECT_EQ(in_folder.err, "zanprint: Datei ./anleit.txt nicht gefunden.\r\n");
}

}  // namespace
}  // namespace zanopress_test
