#include "platform/vcl/application.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/cp437_handle.h"
#include "platform/host/names.h"
#include "platform/host/terminal_lines.h"
#include "platform/vcl/error_report.h"
#include "platform/vcl/printers.h"
#include "platform/win/display.h"
#include "platform/win/memory.h"
#include "platform/win/printer_source.h"
#include "platform/win/spooler.h"
#include "platform/win/window.h"

// Where the linker put the start of the program's image.
extern "C" const char __executable_start;

namespace vcl {

TApplication* Application = nullptr;

TApplication::TApplication() : TComponent(nullptr), title_(ModuleName()) {
  const int x = win::GetSystemMetrics(win::SM_CXSCREEN) / 2;
  const int y = win::GetSystemMetrics(win::SM_CYSCREEN) / 2;
  handle_ = win::CreateWindowA(title_.c_str(), title_.c_str(), x, y, 0, 0);
  win::ShowWindow(handle_, win::SW_SHOW);
}

TApplication::~TApplication() {
  win::DestroyWindow(handle_);
  if (Application == this) Application = nullptr;
}

win::HINSTANCE TApplication::Instance() const {
  // The program has one module; its handle is the address it is loaded at.
  return reinterpret_cast<win::HINSTANCE>(const_cast<char*>(&__executable_start));
}

void StartProgram() {
  InstallErrorReport();
  const std::string program = ModuleName();
  // The print server is asked what the printer-setup dialog starts with while the display is
  // opened, and then let go of: its library and the two dozen that come with it stay out of
  // the memory of a dialog that may be open for long.
  const std::string problem = win::OpenDisplay(program.c_str(), win::AskPrintersAhead);
  win::printer_source().let_go();
  if (!problem.empty()) {
    host::tool_line_utf8(STDERR_FILENO, program + ": " + problem + ".");
    // Started from verlino's menu, whose screen comes back at once: the line stays until
    // the user has seen it.
    host::hold_until_key();
    std::exit(1);
  }
  Application = new TApplication;
}

std::string PrinterReport() {
  std::string device, driver, port;
  win::HGLOBAL settings = nullptr;
  if (PrinterExists()) Printer().GetPrinter(device, driver, port, settings);
  if (device.empty()) return "printer: none";
  std::string media = "-", source = "-", orientation = "-";
  if (const auto* mode = static_cast<const win::DEVMODE*>(win::GlobalLock(settings))) {
    const win::DevModeKeywords keywords = win::ReadDevModeKeywords(*mode);
    if (!keywords.media.empty()) media = keywords.media;
    if (!keywords.media_source.empty()) source = keywords.media_source;
    orientation = mode->dmOrientation == win::DMORIENT_LANDSCAPE ? "landscape" : "portrait";
    win::GlobalUnlock(settings);
  }
  using host::shown_name;
  return "printer: device=" + shown_name(device) + " driver=" + shown_name(driver) +
         " port=" + shown_name(port) + " media=" + shown_name(media) + " source=" + shown_name(source) +
         " orientation=" + orientation;
}

void Halt(int exit_code) {
  const char* debug = std::getenv("MUTARI_DEBUG");
  if (debug && std::strcmp(debug, "1") == 0) host::write_line(STDERR_FILENO, PrinterReport());
  FreePrinter();
  FreeUnownedComponents();
  std::exit(exit_code);
}

}  // namespace vcl
