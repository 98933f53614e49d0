#include "platform/vcl/printers.h"

#include <cstring>
#include <memory>

#include "platform/vcl/exceptions.h"
#include "platform/win/memory.h"
#include "platform/win/profile.h"
#include "platform/win/spooler.h"

namespace vcl {
namespace {

std::unique_ptr<TPrinter>& the_printer() {
  static std::unique_ptr<TPrinter> printer;
  return printer;
}

// The printer's default settings in a new block, or 0 when the printer cannot be opened or
// gives none.
win::HGLOBAL default_settings(const std::string& device) {
  win::HANDLE printer = nullptr;
  if (!win::OpenPrinterA(device.c_str(), &printer, nullptr)) return nullptr;
  win::HGLOBAL block = nullptr;
  const win::LONG size = win::DocumentPropertiesA(nullptr, printer, device.c_str(), nullptr, nullptr, 0);
  if (size > 0) {
    block = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, static_cast<std::size_t>(size));
    if (!block) {
      win::ClosePrinter(printer);
      throw EOutOfMemory();
    }
    auto* mode = static_cast<win::DEVMODE*>(win::GlobalLock(block));
    const win::LONG done =
        win::DocumentPropertiesA(nullptr, printer, device.c_str(), mode, nullptr, win::DM_OUT_BUFFER);
    win::GlobalUnlock(block);
    if (done < 0) block = win::GlobalFree(block);
  }
  win::ClosePrinter(printer);
  return block;
}

}  // namespace

TPrinter::~TPrinter() {
  FreeSettings();
}

const std::vector<TPrinterDevice>& TPrinter::Printers() {
  if (!listed_) {
    for (const win::PRINTER_INFO_2A& info : win::EnumPrintersA()) {
      printers_.push_back({info.pPrinterName, info.pDriverName, info.pPortName});
    }
    listed_ = true;
  }
  return printers_;
}

int TPrinter::PrinterIndex() {
  if (index_ < 0) SetToDefaultPrinter();
  return index_;
}

void TPrinter::GetPrinter(std::string& device, std::string& driver, std::string& port,
                          win::HGLOBAL& settings) const {
  device = device_;
  driver = driver_;
  port = port_;
  settings = settings_;
}

void TPrinter::SetPrinter(const std::string& device, const std::string& driver, const std::string& port,
                          win::HGLOBAL settings) {
  const std::vector<TPrinterDevice>& list = Printers();
  int place = -1;
  for (std::size_t i = 0; i < list.size() && place < 0; ++i) {
    if (list[i].Device == device) place = static_cast<int>(i);
  }
  if (place < 0) {
    // A printer that came after the list was taken: it joins the list.
    printers_.push_back({device, driver, port});
    place = static_cast<int>(printers_.size()) - 1;
  }
  if (!settings) settings = default_settings(device);
  FreeSettings();
  index_ = place;
  device_ = device;
  driver_ = driver;
  port_ = port;
  settings_ = settings;
}

void TPrinter::SetToDefaultPrinter() {
  // The entry is read into a buffer of 79 characters: a longer one is cut short there.
  char entry[79];
  win::GetProfileStringA("windows", "device", "", entry, sizeof entry);
  const char* item = entry;
  while (*item == ' ') ++item;
  const std::string device(item, std::strcspn(item, ","));
  if (!device.empty()) {
    for (const TPrinterDevice& printer : Printers()) {
      if (printer.Device == device) {
        SetPrinter(printer.Device, printer.Driver, printer.Port, nullptr);
        return;
      }
    }
  }
  throw EPrinter("Zur Zeit ist kein Standard-Drucker gewählt");
}

void TPrinter::FreeSettings() {
  if (settings_) settings_ = win::GlobalFree(settings_);
}

TPrinter& Printer() {
  if (!the_printer()) the_printer() = std::make_unique<TPrinter>();
  return *the_printer();
}

bool PrinterExists() {
  return the_printer() != nullptr;
}

void FreePrinter() {
  the_printer().reset();
}

}  // namespace vcl
