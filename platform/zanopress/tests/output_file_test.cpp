#include "platform/zanopress/output_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/temp_folder.h"

namespace zanopress {
namespace {

TEST(OutputFile, PdfNameBesideTheJobNeverReplacesIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"text3.tmp", "text3.pdf"},     {"/a/b/anleit.txt", "/a/b/anleit.pdf"}, {"job", "job.pdf"},
      {"dir.d/job", "dir.d/job.pdf"}, {".profile", ".profile.pdf"},           {"x.pdf", "x.pdf.pdf"},
      {"a.b.c", "a.b.pdf"},
  };
  for (const auto& [job, pdf] : cases) EXPECT_EQ(pdf_name_beside(job), pdf) << job;
}

TEST(OutputFile, WritesWholeFilesAndLeavesNoTemporary) {
  test_support::TempFolder dir;
  std::string message;
  dir.write("out.pdf", "old contents that are longer than the new ones");
  ASSERT_TRUE(write_whole_file(dir.file("out.pdf"), "new", message)) << message;
  std::ifstream in(dir.file("out.pdf"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"out.pdf"});

  EXPECT_FALSE(write_whole_file(dir.file("missing/out.pdf"), "x", message));
  EXPECT_EQ(message, "Die Datei " + dir.file("missing/out.pdf") + " kann nicht geschrieben werden.");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"out.pdf"});
}

}  // namespace
}  // namespace zanopress
