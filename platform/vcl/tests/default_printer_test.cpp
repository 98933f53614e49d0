// How the printer object settles on the system's default printer, over made-up printer lists
// and default-printer entries.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/vcl/exceptions.h"
#include "platform/vcl/printers.h"
#include "platform/win/memory.h"
#include "platform/win/spooler.h"
#include "platform/win/tests/fake_printer_source.h"

namespace {

struct Installed {
  std::string device, driver;
};

struct DefaultCase {
  const char* what;
  std::vector<Installed> printers;
  std::optional<std::string> entry;
  std::string device;  // empty: EPrinter
  std::string driver;
};

TEST(DefaultPrinter, FirstItemOfTheEntryNamesAnInstalledPrinterExactly) {
  const std::string name78(78, 'n');
  const std::string name79(79, 'n');
  const DefaultCase cases[] = {
      {"an exact match", {{"alpha", "A"}, {"beta", "B"}}, "beta,B,file:///b", "beta", "B"},
      {"only the first item counts", {{"alpha", "A"}, {"beta", "B"}}, "alpha,whatever,else", "alpha", "A"},
      {"an entry of one item", {{"alpha", "A"}}, "alpha", "alpha", "A"},
      {"leading blanks are skipped", {{"alpha", "A"}, {"beta", "B"}}, "   beta,B,P", "beta", "B"},
      {"case differs", {{"alpha", "A"}, {"beta", "B"}}, "Beta,B,P", "", ""},
      {"a blank before the comma", {{"alpha", "A"}, {"beta", "B"}}, "beta ,B,P", "", ""},
      {"an empty entry", {{"alpha", "A"}}, "", "", ""},
      {"an entry of blanks and commas", {{"alpha", "A"}}, "  ,alpha", "", ""},
      {"no entry", {{"alpha", "A"}}, std::nullopt, "", ""},
      {"no printer installed", {}, "alpha,A,P", "", ""},
      {"two printers of one name: the first",
       {{"beta", "first"}, {"beta", "second"}},
       "beta,second,P",
       "beta",
       "first"},
      {"a 78-character name is cut from its driver and port",
       {{name78, "L"}},
       name78 + ",L,file:///p",
       name78,
       "L"},
      {"a 79-character name is cut and names nothing", {{name79, "L"}}, name79 + ",L,file:///p", "", ""},
  };
  for (const DefaultCase& c : cases) {
    win_test::FakePrinterSource source;
    for (const Installed& printer : c.printers)
      source.add(printer.device, printer.driver, "file:///" + printer.driver);
    source.entry = c.entry;
    vcl::TPrinter printer;
    if (c.device.empty()) {
      try {
        printer.PrinterIndex();
        ADD_FAILURE() << c.what << ": no EPrinter";
      } catch (const vcl::EPrinter& error) {
        EXPECT_EQ(error.Message(), "Zur Zeit ist kein Standard-Drucker gewählt") << c.what;
        EXPECT_STREQ(error.ClassName(), "EPrinter") << c.what;
      }
      std::string device, driver, port;
      win::HGLOBAL settings = nullptr;
      printer.GetPrinter(device, driver, port, settings);
      EXPECT_EQ(device, "") << c.what << ": no current printer after the error";
      continue;
    }
    EXPECT_NO_THROW(printer.PrinterIndex()) << c.what;
    std::string device, driver, port;
    win::HGLOBAL settings = nullptr;
    printer.GetPrinter(device, driver, port, settings);
    EXPECT_EQ(device, c.device) << c.what;
    EXPECT_EQ(driver, c.driver) << c.what;
    EXPECT_EQ(port, "file:///" + c.driver) << c.what;
    ASSERT_NE(settings, nullptr) << c.what;
    const auto* mode = static_cast<const win::DEVMODE*>(win::GlobalLock(settings));
    EXPECT_EQ(std::string(mode->dmDeviceName), c.device.substr(0, win::CCHDEVICENAME - 1)) << c.what;
    win::GlobalUnlock(settings);
  }
}

TEST(DefaultPrinter, StaysCurrentWithoutSettingsWhenTheyCannotBeFetched) {
  win_test::FakePrinterSource source;
  source.add("alpha");
  source.paper.clear();
  source.entry = "alpha,Fake Model,P";
  vcl::TPrinter printer;
  EXPECT_EQ(printer.PrinterIndex(), 0);
  std::string device, driver, port;
  win::HGLOBAL settings = reinterpret_cast<win::HGLOBAL>(1);
  printer.GetPrinter(device, driver, port, settings);
  EXPECT_EQ(device, "alpha");
  EXPECT_EQ(settings, nullptr);
}

TEST(DefaultPrinter, TheListIsTakenOnceAndTheFirstUseSettlesOnce) {
  win_test::FakePrinterSource source;
  source.add("alpha");
  source.add("beta");
  source.entry = "beta";
  vcl::TPrinter printer;
  EXPECT_EQ(printer.PrinterIndex(), 1);
  // The default changes after the first use: the printer object keeps its printer and list.
  source.entry = "alpha";
  source.list.clear();
  EXPECT_EQ(printer.PrinterIndex(), 1);
  EXPECT_EQ(printer.Printers().size(), 2u);
}

}  // namespace
