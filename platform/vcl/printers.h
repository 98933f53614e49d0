// The printer object: the installed printers, the current printer's device, driver and port
// names and its driver settings (a DEVMODE in a movable block that the object owns).
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/classes.h"
#include "platform/win/types.h"

namespace vcl {

struct TPrinterDevice {
  std::string Device;
  std::string Driver;
  std::string Port;
};

class TPrinter : public TObject {
 public:
  TPrinter() = default;
  ~TPrinter() override;
  const char* ClassName() const override { return "TPrinter"; }

  // The installed printers, as the spooler lists them when first asked.
  const std::vector<TPrinterDevice>& Printers();
  // The current printer's place in Printers(). With no current printer yet, the object first
  // settles on the system's default printer, and raises EPrinter "Zur Zeit ist kein
  // Standard-Drucker gewählt" when there is none.
  int PrinterIndex();
  // The current printer's names and settings block (0 when it has none); empty names and 0
  // when there is no current printer. The block stays the object's.
  void GetPrinter(std::string& device, std::string& driver, std::string& port, win::HGLOBAL& settings) const;
  // Makes the named printer current. The object takes over `settings`; given 0, it fetches the
  // printer's default settings, and keeps none when the printer cannot be opened or asked.
  void SetPrinter(const std::string& device, const std::string& driver, const std::string& port,
                  win::HGLOBAL settings);

 private:
  void SetToDefaultPrinter();
  void FreeSettings();

  bool listed_ = false;
  std::vector<TPrinterDevice> printers_;
  int index_ = -1;
  std::string device_, driver_, port_;
  win::HGLOBAL settings_ = nullptr;
};

// The program's printer object, made at its first use.
TPrinter& Printer();
// Whether the printer object has been made yet.
bool PrinterExists();
// Frees the printer object; part of the program's end.
void FreePrinter();

}  // namespace vcl
