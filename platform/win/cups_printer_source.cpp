// The printers of this system: the CUPS destinations, in the order libcups lists them.
//
// Every request goes over the one platform/cups connection, each with its deadline, so that
// a server that never answers or trickles its answer makes the program give up in time.
//
// The printer object and the print-setup dialog both ask for the list, the default and the
// default printer's paper within a moment of each other. Each answer costs the server a
// round trip of several milliseconds, and a server that never answers costs the full time
// limit, so the answers are kept: the destinations and the default are asked once, and each
// printer's paper once, for as long as the server and the settings that choose the user's
// default (LPDEST, PRINTER, HOME with its lpoptions) stay the same.
#include "platform/win/detail/cups_printer_source.h"

#include <cups/cups.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>

#include "platform/cups/connection.h"
#include "platform/cups/library.h"

namespace win {

namespace {

struct DestsDeleter {
  int count;
  void operator()(cups_dest_t* dests) const { cups::lib().cupsFreeDests(count, dests); }
};

std::string option(const cups_dest_t& dest, const char* name) {
  const char* value = cups::lib().cupsGetOption(name, dest.num_options, dest.options);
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
  std::vector<InstalledPrinter> printers() override { return listed().printers; }

  std::optional<std::string> default_entry() override { return listed().default_entry; }

  // The list's destinations are libcups' own, so they go too; a printer's paper asked later
  // is asked of its destination alone.
  void let_go() override {
    if (!listing_) return;
    listing_->dests.reset();
    connection_.close();
    cups::let_go();
    let_go_ = true;
  }

  std::optional<PaperChoices> paper_choices(const std::string& device) override {
    Listing& listing = listed();
    const auto known = listing.paper.find(device);
    if (known != listing.paper.end()) return known->second;
    return listing.paper[device] = ask_paper(listing, device);
  }

 private:
  using OwnedDests = std::unique_ptr<cups_dest_t, DestsDeleter>;

  // What the server said, for one server and one choice of the user's default.
  struct Listing {
    std::string settings;
    std::string server;
    OwnedDests dests{nullptr, DestsDeleter{0}};
    std::vector<InstalledPrinter> printers;
    std::optional<std::string> default_entry;
    std::map<std::string, std::optional<PaperChoices>> paper;
  };

  static std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
  }

  // The listing for the server and settings in force now, asked for when they changed. The
  // server is the one that libcups names, which a program may also set (cupsSetServer); while
  // libcups is let go, the one it named last: a load anew starts from the settings alone.
  Listing& listed() {
    const std::string settings = env("CUPS_SERVER") + '\n' + env("LPDEST") + '\n' + env("PRINTER") + '\n' +
                                 env("HOME") + '\n' + env("CUPS_SERVERROOT");
    if (listing_ && listing_->settings == settings &&
        (let_go_ || listing_->server == cups::lib().cupsServer()))
      return *listing_;
    listing_ = std::make_unique<Listing>();
    listing_->settings = settings;
    listing_->server = cups::lib().cupsServer();
    let_go_ = false;
    cups::Exchange exchange(connection_);
    http_t* http = exchange.http();
    if (!http) return *listing_;
    cups_dest_t* dests = nullptr;
    // The list marks the user's default as libcups finds it: LPDEST, PRINTER, the user's
    // lpoptions, then the server's default.
    const int count = cups::lib().cupsGetDests2(http, &dests);
    listing_->dests = OwnedDests(dests, DestsDeleter{count});
    for (int i = 0; i < count; ++i) {
      listing_->printers.push_back(installed_printer(dests[i]));
      if (dests[i].is_default && !listing_->default_entry) {
        const InstalledPrinter& printer = listing_->printers.back();
        listing_->default_entry = printer.device + "," + printer.driver + "," + printer.port;
      }
    }
    return *listing_;
  }

  std::optional<PaperChoices> ask_paper(const Listing& listing, const std::string& device) {
    cups::Exchange exchange(connection_);
    http_t* http = exchange.http();
    if (!http) return std::nullopt;
    cups_dest_t* asked = nullptr;
    for (int i = 0; listing.dests && i < listing.dests.get_deleter().count && !asked; ++i) {
      if (device_name(listing.dests.get()[i]) == device) asked = &listing.dests.get()[i];
    }
    // Once libcups was let go, a printer of the listing is asked for by its name.
    OwnedDests alone{nullptr, DestsDeleter{1}};
    if (!asked && let_go_ && std::ranges::any_of(listing.printers, [&](const InstalledPrinter& p) {
          return p.device == device;
        })) {
      const std::size_t slash = device.find('/');
      const std::string name = device.substr(0, slash);
      const std::string instance = slash == std::string::npos ? "" : device.substr(slash + 1);
      alone.reset(
          cups::lib().cupsGetNamedDest(http, name.c_str(), instance.empty() ? nullptr : instance.c_str()));
      asked = alone.get();
    }
    if (!asked) return std::nullopt;
    cups_dinfo_t* info = cups::lib().cupsCopyDestInfo(http, asked);
    if (!info) return std::nullopt;

    PaperChoices choices;
    auto keywords = [&](const char* attribute, std::vector<Choice>& into, std::string& preset,
                        std::string (*label)(const std::string&)) {
      if (ipp_attribute_t* supported = cups::lib().cupsFindDestSupported(http, asked, info, attribute)) {
        for (int i = 0; i < cups::lib().ippGetCount(supported); ++i) {
          if (const char* keyword = cups::lib().ippGetString(supported, i, nullptr))
            into.push_back({keyword, label(keyword)});
        }
      }
      if (ipp_attribute_t* value = cups::lib().cupsFindDestDefault(http, asked, info, attribute)) {
        if (const char* keyword = cups::lib().ippGetString(value, 0, nullptr)) preset = keyword;
      }
    };
    keywords("media", choices.sizes, choices.default_size, media_label);
    keywords("media-source", choices.sources, choices.default_source, source_label);
    if (ipp_attribute_t* value =
            cups::lib().cupsFindDestDefault(http, asked, info, "orientation-requested")) {
      choices.landscape = cups::lib().ippGetValueTag(value) == IPP_TAG_ENUM &&
                          cups::lib().ippGetInteger(value, 0) == IPP_ORIENT_LANDSCAPE;
    }
    cups::lib().cupsFreeDestInfo(info);
    return choices;
  }

  cups::Connection connection_;
  std::unique_ptr<Listing> listing_;
  bool let_go_ = false;  // whether libcups was let go after the listing was asked
};

}  // namespace

PrinterSource& detail::cups_printer_source() {
  static CupsPrinterSource cups;
  return cups;
}

}  // namespace win
