// The printers of this system: the CUPS destinations, in the order libcups lists them.
//
// Every request goes over one connection of our own with a time limit, so that a server
// that accepts and never answers makes the program give up instead of hanging.
#include <cups/cups.h>

#include <cctype>
#include <memory>
#include <string_view>

#include "platform/win/printer_source.h"

namespace win {
namespace {

constexpr int kConnectMilliseconds = 5000;
constexpr double kAnswerSeconds = 5.0;

struct DestsDeleter {
  int count;
  void operator()(cups_dest_t* dests) const { cupsFreeDests(count, dests); }
};

std::string option(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value ? value : "";
}

std::string device_name(const cups_dest_t& dest) {
  std::string name = dest.name;
  if (dest.instance) name += std::string("/") + dest.instance;
  return name;
}

InstalledPrinter installed_printer(const cups_dest_t& dest) {
  InstalledPrinter printer;
  printer.device = device_name(dest);
  printer.driver = option(dest, "printer-make-and-model");
  if (printer.driver.empty()) printer.driver = "CUPS";
  printer.port = option(dest, "device-uri");
  if (printer.port.empty()) printer.port = option(dest, "printer-uri-supported");
  const std::string state = option(dest, "printer-state");
  printer.status = state == "4" ? "Druckt" : state == "5" ? "Angehalten" : "Bereit";
  printer.location = option(dest, "printer-location");
  return printer;
}

// "iso_a4_210x297mm" shows as "A4 (210x297mm)"; a name of another form as it stands.
std::string media_label(const std::string& keyword) {
  const auto first = keyword.find('_');
  const auto second = first == std::string::npos ? std::string::npos : keyword.find('_', first + 1);
  if (second == std::string::npos || second == first + 1) return keyword;
  std::string name = keyword.substr(first + 1, second - first - 1);
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name + " (" + keyword.substr(second + 1) + ")";
}

std::string source_label(const std::string& keyword) {
  if (keyword == "auto") return "Automatisch";
  if (keyword == "manual") return "Manuelle Zufuhr";
  if (keyword == "main") return "Hauptschacht";
  if (keyword.starts_with("tray-")) return "Schacht " + keyword.substr(5);
  return keyword;
}

class CupsPrinterSource final : public PrinterSource {
 public:
  ~CupsPrinterSource() override {
    if (http_) httpClose(http_);
  }

  std::vector<InstalledPrinter> printers() override {
    std::vector<InstalledPrinter> list;
    http_t* http = connection();
    if (!http) return list;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    std::unique_ptr<cups_dest_t, DestsDeleter> owned(dests, DestsDeleter{count});
    for (int i = 0; i < count; ++i) list.push_back(installed_printer(dests[i]));
    return list;
  }

  std::optional<std::string> default_entry() override {
    http_t* http = connection();
    if (!http) return std::nullopt;
    // Honours LPDEST, PRINTER and the user's lpoptions before the server's default.
    cups_dest_t* dest = cupsGetNamedDest(http, nullptr, nullptr);
    if (!dest) return std::nullopt;
    std::unique_ptr<cups_dest_t, DestsDeleter> owned(dest, DestsDeleter{1});
    const InstalledPrinter printer = installed_printer(*dest);
    return printer.device + "," + printer.driver + "," + printer.port;
  }

  std::optional<PaperChoices> paper_choices(const std::string& device) override {
    http_t* http = connection();
    if (!http) return std::nullopt;
    const auto slash = device.find('/');
    const std::string name = device.substr(0, slash);
    const std::string instance = slash == std::string::npos ? "" : device.substr(slash + 1);
    cups_dest_t* dest = cupsGetNamedDest(http, name.c_str(), instance.empty() ? nullptr : instance.c_str());
    if (!dest) return std::nullopt;
    std::unique_ptr<cups_dest_t, DestsDeleter> owned(dest, DestsDeleter{1});
    cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
    if (!info) return std::nullopt;

    PaperChoices choices;
    auto keywords = [&](const char* attribute, std::vector<Choice>& into, std::string& preset,
                        std::string (*label)(const std::string&)) {
      if (ipp_attribute_t* supported = cupsFindDestSupported(http, dest, info, attribute)) {
        for (int i = 0; i < ippGetCount(supported); ++i) {
          if (const char* keyword = ippGetString(supported, i, nullptr))
            into.push_back({keyword, label(keyword)});
        }
      }
      if (ipp_attribute_t* value = cupsFindDestDefault(http, dest, info, attribute)) {
        if (const char* keyword = ippGetString(value, 0, nullptr)) preset = keyword;
      }
    };
    keywords("media", choices.sizes, choices.default_size, media_label);
    keywords("media-source", choices.sources, choices.default_source, source_label);
    if (ipp_attribute_t* value = cupsFindDestDefault(http, dest, info, "orientation-requested")) {
      choices.landscape =
          ippGetValueTag(value) == IPP_TAG_ENUM && ippGetInteger(value, 0) == IPP_ORIENT_LANDSCAPE;
    }
    cupsFreeDestInfo(info);
    return choices;
  }

 private:
  // One connection for the run, made anew when the server named by the environment changes.
  http_t* connection() {
    if (http_ && server_ != cupsServer()) {
      httpClose(http_);
      http_ = nullptr;
    }
    if (!http_) {
      server_ = cupsServer();
      http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                           kConnectMilliseconds, nullptr);
      if (http_) httpSetTimeout(http_, kAnswerSeconds, nullptr, nullptr);
    }
    return http_;
  }

  http_t* http_ = nullptr;
  std::string server_;
};

PrinterSource* chosen_source = nullptr;

}  // namespace

PrinterSource& printer_source() {
  static CupsPrinterSource cups;
  return chosen_source ? *chosen_source : cups;
}

void SetPrinterSource(PrinterSource* source) {
  chosen_source = source;
}

}  // namespace win
