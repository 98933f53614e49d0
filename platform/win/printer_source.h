// Where this layer's printer services get their printers from: the installed printers, the
// system's default-printer entry and what each printer offers. The printers are normally
// the CUPS destinations; tests hand in a list of their own through SetPrinterSource.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace win {

// One installed printer, as the spooler lists it.
struct InstalledPrinter {
  std::string device;    // the queue's name
  std::string driver;    // CUPS: the make and model, or "CUPS" when the queue names none
  std::string port;      // CUPS: the device URI, or the printer URI when there is none
  std::string status;    // a German word for the printer's state: "Bereit", "Druckt", "Angehalten"
  std::string location;  // as the queue's administrator wrote it; may be empty
};

// A choice of the print-setup dialog: the printer's own keyword and the text to show.
struct Choice {
  std::string keyword;
  std::string label;
};

// What a printer offers for paper, and what it takes when nobody chooses.
struct PaperChoices {
  std::vector<Choice> sizes;    // CUPS "media"
  std::vector<Choice> sources;  // CUPS "media-source"; empty when the printer has one feed
  std::string default_size;     // a keyword of `sizes`, or empty
  std::string default_source;   // a keyword of `sources`, or empty
  bool landscape = false;       // CUPS "orientation-requested" defaults to landscape
};

class PrinterSource {
 public:
  virtual ~PrinterSource() = default;
  // The installed printers in the system's order.
  virtual std::vector<InstalledPrinter> printers() = 0;
  // The default-printer entry "NAME,DRIVER,PORT", or none when no default is set.
  virtual std::optional<std::string> default_entry() = 0;
  // What the printer offers; none when it cannot be opened or asked.
  virtual std::optional<PaperChoices> paper_choices(const std::string& device) = 0;
  // Lets go of what asking took (a connection, a library) while the program waits on its
  // user; the answers stay, and a question asked later takes it again.
  virtual void let_go() {}
};

// The source in use: the one set last, else the CUPS destinations.
PrinterSource& printer_source();
// Asks the source in use now what the print-setup dialog starts with: the printers, the
// default and the default's paper. Safe on a thread of its own while no other call is made.
void AskPrintersAhead();

// Sets the source for the calls that follow; nullptr goes back to CUPS. The caller keeps the
// source alive while it is set.
void SetPrinterSource(PrinterSource* source);

}  // namespace win
