#include "platform/win/spooler.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win/tests/fake_printer_source.h"

TEST(Spooler, ListsThePrintersInTheSourcesOrder) {
  win_test::FakePrinterSource source;
  source.add("zeta", "Z", "file:///z");
  source.add("alpha", "A", "file:///a");
  const std::vector<win::PRINTER_INFO_2A> printers = win::EnumPrintersA();
  ASSERT_EQ(printers.size(), 2u);
  EXPECT_EQ(printers[0].pPrinterName, "zeta");
  EXPECT_EQ(printers[0].pDriverName, "Z");
  EXPECT_EQ(printers[0].pPortName, "file:///z");
  EXPECT_EQ(printers[1].pPrinterName, "alpha");
}

TEST(Spooler, DefaultSettingsCarryThePrintersPresetsAndKeywords) {
  win_test::FakePrinterSource source;
  source.add("alpha");
  source.paper["alpha"].landscape = true;
  win::HANDLE printer = nullptr;
  ASSERT_EQ(win::OpenPrinterA("alpha", &printer, nullptr), win::TRUE);
  const win::LONG size = win::DocumentPropertiesA(nullptr, printer, "alpha", nullptr, nullptr, 0);
  ASSERT_GT(size, static_cast<win::LONG>(sizeof(win::DEVMODE)));
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size), 0xEE);
  auto* mode = reinterpret_cast<win::DEVMODE*>(bytes.data());
  EXPECT_EQ(win::DocumentPropertiesA(nullptr, printer, "alpha", mode, nullptr, win::DM_OUT_BUFFER), 1);
  EXPECT_EQ(win::ClosePrinter(printer), win::TRUE);

  EXPECT_STREQ(mode->dmDeviceName, "alpha");
  EXPECT_EQ(mode->dmSize, sizeof(win::DEVMODE));
  EXPECT_EQ(static_cast<win::LONG>(mode->dmSize + mode->dmDriverExtra), size);
  EXPECT_EQ(mode->dmOrientation, win::DMORIENT_LANDSCAPE);
  EXPECT_STREQ(mode->dmFormName, "A4");
  EXPECT_EQ(mode->dmDefaultSource, 2);  // "manual", the second source
  EXPECT_EQ(mode->dmFields & (win::DM_ORIENTATION | win::DM_DEFAULTSOURCE | win::DM_FORMNAME),
            win::DM_ORIENTATION | win::DM_DEFAULTSOURCE | win::DM_FORMNAME);
  const win::DevModeKeywords keywords = win::ReadDevModeKeywords(*mode);
  EXPECT_EQ(keywords.media, "iso_a4_210x297mm");
  EXPECT_EQ(keywords.media_source, "manual");
}

TEST(Spooler, APrinterThatCannotBeAskedDoesNotOpen) {
  win_test::FakePrinterSource source;
  source.add("alpha");
  source.paper.clear();
  win::HANDLE printer = nullptr;
  EXPECT_EQ(win::OpenPrinterA("alpha", &printer, nullptr), win::FALSE);
  EXPECT_EQ(printer, nullptr);
  EXPECT_LT(win::DocumentPropertiesA(nullptr, nullptr, "alpha", nullptr, nullptr, 0), 0);
}
