// The application object and the program's start and end.
#pragma once

#include <string>

#include "platform/vcl/classes.h"
#include "platform/win/types.h"

namespace vcl {

// Owns the program's top-level window: a window of no size (1 x 1 pixels on X), titled with
// the program's name, that gives the program its task-bar entry and owns its dialogs.
class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;
  const char* ClassName() const override { return "TApplication"; }
  win::HWND Handle() const { return handle_; }
  win::HINSTANCE Instance() const;
  const std::string& Title() const { return title_; }

 private:
  std::string title_;
  win::HWND handle_;
};

// The application object, from StartProgram to the end.
extern TApplication* Application;

// The start of the class library: the error report, the display, the application object and
// its window. Without a graphical display it writes one German line on standard error and ends
// the program with exit code 1.
void StartProgram();

// The printer object's current printer, as one line in CP437: "printer: device=... driver=...
// port=... media=... source=... orientation=portrait|landscape|-" ("-" for settings it does
// not have), or "printer: none" when it has no current printer. The names come from the print
// server and are shown as the system shows every name: a control code that could reach a
// terminal as an escape sequence shows as "?".
std::string PrinterReport();

// The end of the program: frees the class library's objects and ends the process with
// `exit_code`. With MUTARI_DEBUG=1 in the environment it first writes PrinterReport() to
// standard error.
[[noreturn]] void Halt(int exit_code);

}  // namespace vcl
