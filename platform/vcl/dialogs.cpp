#include "platform/vcl/dialogs.h"

#include <cstring>
#include <vector>

#include "platform/vcl/application.h"
#include "platform/vcl/exceptions.h"
#include "platform/vcl/printers.h"
#include "platform/win/memory.h"
#include "platform/win/print_dialog.h"
#include "platform/win/window.h"

namespace vcl {
namespace {

// The component whose dialog is open: the hook acts on its settings.
TCommonDialog* running = nullptr;

BOOL disable_window(HWND window, LPARAM data) {
  if (IsWindowEnabled(window)) {
    EnableWindow(window, FALSE);
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
  }
  return TRUE;
}

// While a dialog runs: the other windows disabled, the component known to the hook.
class TaskModal {
 public:
  explicit TaskModal(TCommonDialog* dialog) : active_(GetActiveWindow()), before_(running) {
    EnumThreadWindows(disable_window, reinterpret_cast<LPARAM>(&disabled_));
    running = dialog;
  }
  ~TaskModal() {
    running = before_;
    for (HWND window : disabled_) EnableWindow(window, TRUE);
    if (active_) SetActiveWindow(active_);
  }
  TaskModal(const TaskModal&) = delete;
  TaskModal& operator=(const TaskModal&) = delete;

 private:
  HWND active_;
  TCommonDialog* before_;
  std::vector<HWND> disabled_;
};

// Reads the names of a DEVNAMES block.
void read_names(HGLOBAL block, std::string& device, std::string& driver, std::string& port) {
  const auto* names = static_cast<const DEVNAMES*>(GlobalLock(block));
  const char* bytes = reinterpret_cast<const char*>(names);
  driver = bytes + names->wDriverOffset;
  device = bytes + names->wDeviceOffset;
  port = bytes + names->wOutputOffset;
  GlobalUnlock(block);
}

// A new block with the bytes of `block`; 0 for none.
HGLOBAL copy_block(HGLOBAL block) {
  if (!block) return nullptr;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, GlobalSize(block));
  if (!copy) throw EOutOfMemory();
  std::memcpy(GlobalLock(copy), GlobalLock(block), GlobalSize(block));
  GlobalUnlock(block);
  GlobalUnlock(copy);
  return copy;
}

}  // namespace

BOOL TCommonDialog::TaskModalDialog(const std::function<BOOL()>& dialog) {
  TaskModal modal(this);
  return dialog();
}

UINT_PTR TCommonDialog::DialogHook(HWND dialog, UINT message, WPARAM /*wparam*/, LPARAM /*lparam*/) {
  const bool look_3d = running && running->Ctl3D;
  if (message == WM_INITDIALOG) {
    if (look_3d) EnableDialog3D(dialog, TRUE);
    RECT rect;
    GetWindowRect(dialog, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 3, 0, 0,
                 SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOZORDER);
    return 1;
  }
  if (message == WM_DESTROY && look_3d) EnableDialog3D(dialog, FALSE);
  return 0;
}

void TPrinterSetupDialog::RunSetup() {
  TPrinter& printer = Printer();
  std::string device, driver, port;
  HGLOBAL settings = nullptr;
  printer.GetPrinter(device, driver, port, settings);
  // The dialog gets a copy of the current settings: the printer object keeps its own. On the
  // first use there are none, and the dialog starts on the system's default printer.
  PRINTDLG request{};
  request.hDevMode = copy_block(settings);
  printer.PrinterIndex();

  request.lStructSize = PRINTDLG_SIZE;
  request.hwndOwner = Application ? Application->Handle() : nullptr;
  request.hInstance = Application ? Application->Instance() : nullptr;
  request.Flags = PD_PRINTSETUP | PD_ENABLESETUPHOOK;
  request.lpfnSetupHook = DialogHook;
  BOOL confirmed = FALSE;
  try {
    confirmed = TaskModalDialog([&] { return PrintDlgA(&request); });
  } catch (...) {
    if (request.hDevMode) GlobalFree(request.hDevMode);
    throw;
  }
  if (confirmed) {
    read_names(request.hDevNames, device, driver, port);
    printer.SetPrinter(device, driver, port, request.hDevMode);
    request.hDevMode = nullptr;
  }
  if (request.hDevMode) GlobalFree(request.hDevMode);
  if (request.hDevNames) GlobalFree(request.hDevNames);
}

}  // namespace vcl
