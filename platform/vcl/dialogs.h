// The common dialogs: TCommonDialog and the print-setup dialog component.
#pragma once

#include <functional>

#include "platform/vcl/classes.h"
#include "platform/win/types.h"

namespace vcl {

class TCommonDialog : public TComponent {
 public:
  explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
  const char* ClassName() const override { return "TCommonDialog"; }

  // The dialog's three-dimensional look.
  bool Ctl3D = true;
  // The help topic; 0: the dialog has no help.
  int HelpContext = 0;

 protected:
  // Runs `dialog` with every other window of the program disabled; afterwards, also when it
  // fails, they are enabled again and the window active before is made active again. While
  // it runs, DialogHook acts for this component.
  win::BOOL TaskModalDialog(const std::function<win::BOOL()>& dialog);
  // The dialogs' hook: on WM_INITDIALOG gives the dialog the three-dimensional look (when
  // Ctl3D) and places it across the screen, a third of the free height above it; on
  // WM_DESTROY switches the look off again.
  static win::UINT_PTR DialogHook(win::HWND dialog, win::UINT message, win::WPARAM wparam,
                                  win::LPARAM lparam);
};

class TPrinterSetupDialog : public TCommonDialog {
 public:
  explicit TPrinterSetupDialog(TComponent* owner) : TCommonDialog(owner) {}
  const char* ClassName() const override { return "TPrinterSetupDialog"; }

  // Shows the print-setup dialog once, starting on the printer object's current printer (the
  // system's default printer when it has none yet); a confirmed choice becomes the printer
  // object's current printer. Raises EPrinter when there is no default printer.
  void RunSetup();
};

}  // namespace vcl
