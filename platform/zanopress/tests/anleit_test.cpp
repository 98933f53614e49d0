// The manual is itself a print job, so that the tools show and print it well.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/zanopress/layout.h"

namespace zanopress {
namespace {

TEST(Anleit, IsADosTextAndAWellFormedPrintJob) {
  std::ifstream in(ANLEIT_PATH, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(bytes.starts_with("$OEM\r\n~>008~\r\n"));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_TRUE(bytes[i] != '\n' || (i > 0 && bytes[i - 1] == '\r')) << "a bare LF at byte " << i;
    ASSERT_TRUE(bytes[i] != '\r' || (i + 1 < bytes.size() && bytes[i + 1] == '\n'))
        << "a bare CR at byte " << i;
    ASSERT_NE(bytes[i], '\x1a') << "a Ctrl-Z would end the manual at byte " << i;
  }
  EXPECT_NE(bytes.find("\x84"), std::string::npos) << "umlauts as CP437 bytes";

  std::string printed;
  const auto pages = lay_out(bytes, {"01.02.2026", "03:04"});
  for (const Page& page : pages)
    for (const Line& line : page.lines) {
      printed += line.text + "\n";
      // A line that fills every column right of the margin is the first part of one that
      // was too long for it.
      EXPECT_LT(line.column + line.width(), kColumns) << "a line runs over: " << line.text;
    }
  for (const char* shown : {"~G~", "~>NNN~", "~C~", "~EC~", "~D~", "~Z~", "~~"})
    EXPECT_NE(printed.find(shown), std::string::npos) << shown << " is shown as it is written";
  EXPECT_NE(printed.find("am 01.02.2026 um 03:04 Uhr"), std::string::npos);
  EXPECT_NE(printed.find("example.org"), std::string::npos);
  // "$OEM" is left out: the manual opens with its large title.
  ASSERT_FALSE(pages[0].lines.empty());
  EXPECT_EQ(pages[0].lines[0].text, "Zanopress");
  EXPECT_TRUE(pages[0].lines[0].large());
}

}  // namespace
}  // namespace zanopress
