// The private CUPS server: queues, jobs landing where they should, and servers side by side.
#include "tests/support/private_cups.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/support/temp_folder.h"

namespace test_support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A one-page PDF showing `text`, with a correct cross-reference table.
std::string tiny_pdf(const std::string& text) {
  const std::string content = "BT /F1 24 Tf 72 720 Td (" + text + ") Tj ET";
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
      " /Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < std::size(objects); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (auto o : offsets) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

std::string write_pdf(const PrivateCups& cups, const std::string& name, const std::string& text) {
  const std::string path = cups.dir() + "/home/" + name;
  std::ofstream(path, std::ios::binary) << tiny_pdf(text);
  return path;
}

TEST(PrivateCups, PrintsIntoTheQueuesOwnFile) {
  PrivateCups cups;
  cups.add_printer("alpha", true, "Alpha desk");
  cups.add_printer("beta");
  const std::string pdf = write_pdf(cups, "job.pdf", "to beta");

  std::string out;
  ASSERT_EQ(cups.run({"lp", "-d", "beta", pdf}, &out), 0) << out;
  ASSERT_TRUE(cups.wait_for_jobs_done(10s));
  EXPECT_EQ(read_file(cups.output_path("beta")), read_file(pdf));  // passed through byte for byte
  EXPECT_FALSE(fs::exists(cups.output_path("alpha")));

  ASSERT_EQ(cups.run({"lpstat", "-l", "-p", "alpha", "-d"}, &out), 0) << out;
  EXPECT_NE(out.find("Description: Alpha desk"), std::string::npos) << out;
  EXPECT_NE(out.find("system default destination: alpha"), std::string::npos) << out;

  // libcups in this process sees the same server.
  cups.apply_to_this_process();
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  ASSERT_EQ(n, 2);
  EXPECT_STREQ(dests[0].name, "alpha");
  EXPECT_TRUE(dests[0].is_default);
  EXPECT_STREQ(dests[1].name, "beta");
  cupsFreeDests(n, dests);
}

// Whether `name` is a date and time as 2026-12-24_10-30-05 followed by `rest`.
bool stamped(const std::string& name, const std::string& rest) {
  const std::string shape = "dddd-dd-dd_dd-dd-dd";
  if (name.size() != shape.size() + rest.size() || !name.ends_with(rest)) return false;
  for (std::size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != shape[i])
      return false;
  return true;
}

TEST(PrivateCups, FolderPrinterKeepsEveryJob) {
  PrivateCups cups;
  const std::string folder = cups.dir() + "/home/my prints";
  cups.add_folder_printer("shelf", folder, true);
  const std::string first = write_pdf(cups, "first.pdf", "first");
  const std::string second = write_pdf(cups, "second.pdf", "second");
  ASSERT_EQ(cups.run({"lp", first}), 0);  // to the default
  ASSERT_EQ(cups.run({"lp", "-d", "shelf", second}), 0);
  ASSERT_TRUE(cups.wait_for_jobs_done(10s));

  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(folder)) kept.push_back(read_file(entry.path()));
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> sent = {read_file(first), read_file(second)};
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(kept, sent);
  // Named by time, job number and title.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(stamped(names[0], "_job-1_first.pdf")) << names[0];
  EXPECT_TRUE(stamped(names[1], "_job-2_second.pdf")) << names[1];
}

// A new server numbers its jobs from 1 again: printing into the folder of an earlier one
// keeps both files, whatever the clock says.
TEST(PrivateCups, FolderPrinterNeverReplacesTheFilesOfAnEarlierServer) {
  test_support::TempFolder shelf;
  const std::string folder = shelf.path().string();
  std::vector<std::string> sent;
  for (const char* text : {"run one", "run two"}) {
    PrivateCups cups;
    cups.add_folder_printer("shelf", folder, true);
    const std::string pdf = write_pdf(cups, "Brief.pdf", text);
    sent.push_back(read_file(pdf));
    ASSERT_EQ(cups.run({"lp", pdf}), 0);
    ASSERT_TRUE(cups.wait_for_jobs_done(10s));
  }
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_NE(entry.path().filename().string().find("_job-1_Brief"), std::string::npos) << entry.path();
    kept.push_back(read_file(entry.path()));
  }
  std::sort(kept.begin(), kept.end());
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(kept, sent);
}

TEST(PrivateCups, ServersSideBySideKeepApart) {
  PrivateCups one;
  auto two = std::make_unique<PrivateCups>();
  ASSERT_NE(one.dir(), two->dir());
  one.add_printer("same");
  two->add_printer("same");
  const std::string pdf_one = write_pdf(one, "job.pdf", "one");
  const std::string pdf_two = write_pdf(*two, "job.pdf", "two");
  ASSERT_EQ(one.run({"lp", "-d", "same", pdf_one}), 0);
  ASSERT_EQ(two->run({"lp", "-d", "same", pdf_two}), 0);
  ASSERT_TRUE(one.wait_for_jobs_done(10s));
  ASSERT_TRUE(two->wait_for_jobs_done(10s));
  EXPECT_EQ(read_file(one.output_path("same")), read_file(pdf_one));
  EXPECT_EQ(read_file(two->output_path("same")), read_file(pdf_two));

  const std::string dir_two = two->dir();
  two.reset();
  EXPECT_FALSE(fs::exists(dir_two));
  std::string out;
  one.run({"lpstat", "-r"}, &out);
  EXPECT_EQ(out, "scheduler is running\n");
}

}  // namespace
}  // namespace test_support
