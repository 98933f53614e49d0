// A printer source with a made-up list, for tests that must not depend on CUPS. It stays set
// while it lives.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/printer_source.h"

namespace win_test {

class FakePrinterSource : public win::PrinterSource {
 public:
  FakePrinterSource() { win::SetPrinterSource(this); }
  ~FakePrinterSource() override { win::SetPrinterSource(nullptr); }

  std::vector<win::InstalledPrinter> printers() override { return list; }
  std::optional<std::string> default_entry() override { return entry; }
  std::optional<win::PaperChoices> paper_choices(const std::string& device) override {
    const auto found = paper.find(device);
    if (found == paper.end()) return std::nullopt;
    return found->second;
  }

  // A printer whose paper choices are A4 and Letter (A4 preset), fed from "auto" or "manual".
  void add(const std::string& device, const std::string& driver = "Fake Model",
           const std::string& port = "") {
    list.push_back({device, driver, port.empty() ? "file:///dev/null/" + device : port, "Bereit", ""});
    paper[device] = win::PaperChoices{{{"iso_a4_210x297mm", "A4"}, {"na_letter_8.5x11in", "Letter"}},
                                      {{"auto", "Automatisch"}, {"manual", "Manuelle Zufuhr"}},
                                      "iso_a4_210x297mm",
                                      "manual",
                                      false};
  }

  std::vector<win::InstalledPrinter> list;
  std::optional<std::string> entry;
  std::map<std::string, win::PaperChoices> paper;  // a printer without an entry cannot be opened
};

}  // namespace win_test
