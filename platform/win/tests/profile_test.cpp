#include "platform/win/profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win/tests/fake_printer_source.h"

namespace {

struct ProfileCase {
  const char* what;
  std::optional<std::string> entry;
  const char* section;
  const char* key;
  win::DWORD size;
  std::string expected;
};

TEST(ProfileEntry, DeviceEntryComesFromTheDefaultPrinterAndIsCutByTheBuffer) {
  const std::string long_entry = std::string(100, 'x') + ",CUPS,file:///x";
  const ProfileCase cases[] = {
      {"the entry as it stands", "beta,Model,ipp://h/p", "windows", "device", 79, "beta,Model,ipp://h/p"},
      {"section and key without regard to case", "beta,M,P", "Windows", "DEVICE", 79, "beta,M,P"},
      {"no default printer gives the fallback", std::nullopt, "windows", "device", 79, "fallback"},
      {"another key gives the fallback", "beta,M,P", "windows", "spooler", 79, "fallback"},
      {"another section gives the fallback", "beta,M,P", "devices", "device", 79, "fallback"},
      {"a longer entry keeps size - 1 characters", long_entry, "windows", "device", 79, std::string(78, 'x')},
      {"a buffer of one byte holds only the end", "beta,M,P", "windows", "device", 1, ""},
  };
  for (const ProfileCase& c : cases) {
    win_test::FakePrinterSource source;
    source.entry = c.entry;
    char buffer[128];
    std::memset(buffer, '#', sizeof buffer);
    const win::DWORD copied = win::GetProfileStringA(c.section, c.key, "fallback", buffer, c.size);
    EXPECT_EQ(std::string(buffer), c.expected) << c.what;
    EXPECT_EQ(copied, c.expected.size()) << c.what;
  }
}

}  // namespace
