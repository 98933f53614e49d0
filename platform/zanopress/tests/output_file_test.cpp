#include "platform/zanopress/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "tests/support/temp_folder.h"

namespace zanopress {
namespace {

namespace fs = std::filesystem;

TEST(OutputFile, PdfNamesBesideTheJobNeverReplaceIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"text3.tmp", "text3.pdf"},     {"/a/b/anleit.txt", "/a/b/anleit.pdf"}, {"job", "job.pdf"},
      {"dir.d/job", "dir.d/job.pdf"}, {".profile", ".profile.pdf"},           {"x.pdf", "x.pdf.pdf"},
      {"a.b.c", "a.b.pdf"},
  };
  for (const auto& [job, pdf] : cases) EXPECT_EQ(pdf_name_beside(job), pdf) << job;
  EXPECT_EQ(pdf_name_beside("text3.tmp", 1), "text3.pdf");
  EXPECT_EQ(pdf_name_beside("text3.tmp", 2), "text3-2.pdf");
  EXPECT_EQ(pdf_name_beside("/a/x.pdf", 12), "/a/x.pdf-12.pdf");
}

// Writes "new" through a PdfFile opened as `zanprint --pdf OUT` would.
Result<> write_as_asked(const std::string& out) {
  PdfFile pdf;
  return pdf.open_as_asked(out, std::chrono::seconds(10))
      .and_then([&] { return pdf.write("new"); })
      .and_then([&] { return pdf.finish(); });
}

TEST(OutputFile, TheNamedFileIsReplacedWholeOrWrittenWhereItIs) {
  struct Case {
    const char* what;
    std::function<void(const test_support::TempFolder&)> before;
    std::function<void(const test_support::TempFolder&)> check;
    std::vector<std::string> names;  // what the folder holds afterwards
  };
  const Case cases[] = {
      {"a new name",
       [](auto&) {},
       [](auto& dir) { EXPECT_EQ(test_support::read_file(dir.file("out.pdf")), "new"); },
       {"out.pdf"}},
      {"a longer file that was there",
       [](auto& dir) { dir.write("out.pdf", "old contents that are longer than the new ones"); },
       [](auto& dir) { EXPECT_EQ(test_support::read_file(dir.file("out.pdf")), "new"); },
       {"out.pdf"}},
      {"a link to a file: the target is replaced, the link stays",
       [](auto& dir) {
         dir.write("target.pdf", "old contents");
         fs::create_symlink("target.pdf", dir.file("out.pdf"));
       },
       [](auto& dir) {
         EXPECT_TRUE(fs::is_symlink(dir.file("out.pdf")));
         EXPECT_EQ(test_support::read_file(dir.file("target.pdf")), "new");
       },
       {"out.pdf", "target.pdf"}},
      {"a link to nothing yet: written through to its target",
       [](auto& dir) { fs::create_symlink("neu.pdf", dir.file("out.pdf")); },
       [](auto& dir) {
         EXPECT_TRUE(fs::is_symlink(dir.file("out.pdf")));
         EXPECT_EQ(test_support::read_file(dir.file("neu.pdf")), "new");
       },
       {"neu.pdf", "out.pdf"}},
  };
  for (const Case& c : cases) {
    test_support::TempFolder dir;
    c.before(dir);
    const Result<> written = write_as_asked(dir.file("out.pdf"));
    EXPECT_TRUE(written) << c.what << ": " << written.error();
    c.check(dir);
    // No temporary file is left behind.
    EXPECT_EQ(dir.names(), c.names) << c.what;
  }
}

TEST(OutputFile, AFifoIsWrittenInPlace) {
  test_support::TempFolder dir;
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  std::string read_back;
  std::thread reader([&] { read_back = test_support::read_file(dir.file("pipe")); });
  const Result<> written = write_as_asked(dir.file("pipe"));
  EXPECT_TRUE(written) << written.error();
  reader.join();
  EXPECT_EQ(read_back, "new");
  struct stat st {};
  ASSERT_EQ(lstat(dir.file("pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO stays a FIFO";
  EXPECT_EQ(dir.names(), std::vector<std::string>{"pipe"});
}

TEST(OutputFile, FailuresNameTheFileAndLeaveNothing) {
  test_support::TempFolder dir;
  ASSERT_EQ(mkdir(dir.file("ordner").c_str(), 0755), 0);
  const std::pair<std::string, std::string> cases[] = {
      {dir.file("missing/out.pdf"),
       "Die Datei " + dir.file("missing/out.pdf") + " kann nicht geschrieben werden."},
      {dir.file("ordner"), dir.file("ordner") + " ist ein Verzeichnis, keine Datei."},
  };
  for (const auto& [out, expected] : cases) {
    const Result<> written = write_as_asked(out);
    EXPECT_FALSE(written) << out;
    EXPECT_EQ(written.error(), expected);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"ordner"});
    EXPECT_TRUE(fs::is_empty(dir.file("ordner")));
  }
}

TEST(OutputFile, BesideTheJobTheFirstFreeNameIsTakenAndNothingReplaced) {
  test_support::TempFolder dir;
  dir.write("text3.tmp", "job");
  dir.write("text3-2.pdf", "second");
  std::vector<std::string> taken;
  for (const char* bytes : {"a", "b", "c"}) {
    PdfFile pdf;
    const Result<> opened = pdf.open_beside(dir.file("text3.tmp"));
    ASSERT_TRUE(opened) << opened.error();
    ASSERT_TRUE(pdf.write(bytes));
    const Result<> kept = pdf.keep_beside();
    ASSERT_TRUE(kept) << kept.error();
    taken.push_back(fs::path(pdf.name()).filename());
  }
  EXPECT_EQ(taken, (std::vector<std::string>{"text3.pdf", "text3-3.pdf", "text3-4.pdf"}));
  EXPECT_EQ(test_support::read_file(dir.file("text3.pdf")), "a");
  EXPECT_EQ(test_support::read_file(dir.file("text3-2.pdf")), "second");
  EXPECT_EQ(test_support::read_file(dir.file("text3-3.pdf")), "b");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"text3-2.pdf", "text3-3.pdf", "text3-4.pdf", "text3.pdf",
                                                   "text3.tmp"}));
}

TEST(OutputFile, ATemporaryThatDidNotBecomeAPdfIsRemoved) {
  test_support::TempFolder dir;
  dir.write("text3.tmp", "job");
  {
    PdfFile pdf;
    const Result<> opened = pdf.open_beside(dir.file("text3.tmp"));
    ASSERT_TRUE(opened) << opened.error();
    ASSERT_TRUE(pdf.write("half"));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"text3.tmp"}) << "the PDF has no name meanwhile";
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{"text3.tmp"});
}

}  // namespace
}  // namespace zanopress
