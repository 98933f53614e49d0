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

win::BOOL disable_window(win::HWND window, win::LPARAM data) {
  if (win::IsWindowEnabled(window)) {
    win::EnableWindow(window, win::FALSE);
    reinterpret_cast<std::vector<win::HWND>*>(data)->push_back(window);
  }
  return win::TRUE;
}

// While a dialog runs: the other windows disabled, the component known to the hook.
class TaskModal {
 public:
  explicit TaskModal(TCommonDialog* dialog) : active_(win::GetActiveWindow()), before_(running) {
    win::EnumThreadWindows(disable_window, reinterpret_cast<win::LPARAM>(&disabled_));
    running = dialog;
  }
  ~TaskModal() {
    running = before_;
    for (win::HWND window : disabled_) win::EnableWindow(window, win::TRUE);
    if (active_) win::SetActiveWindow(active_);
  }
  TaskModal(const TaskModal&) = delete;
  TaskModal& operator=(const TaskModal&) = delete;

 private:
  win::HWND active_;
  TCommonDialog* before_;
  std::vector<win::HWND> disabled_;
};

// Reads the names of a DEVNAMES block.
void read_names(win::HGLOBAL block, std::string& device, std::string& driver, std::string& port) {
  const auto* names = static_cast<const win::DEVNAMES*>(win::GlobalLock(block));
  const char* bytes = reinterpret_cast<const char*>(names);
  driver = bytes + names->wDriverOffset;
  device = bytes + names->wDeviceOffset;
  port = bytes + names->wOutputOffset;
  win::GlobalUnlock(block);
}

// A new block with the bytes of `block`; 0 for none.
win::HGLOBAL copy_block(win::HGLOBAL block) {
  if (!block) return nullptr;
  win::HGLOBAL copy = win::GlobalAlloc(win::GMEM_MOVEABLE, win::GlobalSize(block));
  if (!copy) throw EOutOfMemory();
  std::memcpy(win::GlobalLock(copy), win::GlobalLock(block), win::GlobalSize(block));
  win::GlobalUnlock(block);
  win::GlobalUnlock(copy);
  return copy;
}

}  // namespace

win::BOOL TCommonDialog::TaskModalDialog(const std::function<win::BOOL()>& dialog) {
  TaskModal modal(this);
  return dialog();
}

win::UINT_PTR TCommonDialog::DialogHook(win::HWND dialog, win::UINT message, win::WPARAM /*wparam*/,
                                        win::LPARAM /*lparam*/) {
  const bool look_3d = running && running->Ctl3D;
  if (message == win::WM_INITDIALOG) {
    if (look_3d) win::EnableDialog3D(dialog, win::TRUE);
    win::RECT rect;
    win::GetWindowRect(dialog, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    win::SetWindowPos(dialog, nullptr, (win::GetSystemMetrics(win::SM_CXSCREEN) - width) / 2,
                      (win::GetSystemMetrics(win::SM_CYSCREEN) - height) / 3, 0, 0,
                      win::SWP_NOACTIVATE | win::SWP_NOSIZE | win::SWP_NOZORDER);
    return 1;
  }
  if (message == win::WM_DESTROY && look_3d) win::EnableDialog3D(dialog, win::FALSE);
  return 0;
}

void TPrinterSetupDialog::RunSetup() {
  TPrinter& printer = Printer();
  std::string device, driver, port;
  win::HGLOBAL settings = nullptr;
  printer.GetPrinter(device, driver, port, settings);
  // The dialog gets a copy of the current settings: the printer object keeps its own. On the
  // first use there are none, and the dialog starts on the system's default printer.
  win::PRINTDLG request{};
  request.hDevMode = copy_block(settings);
  printer.PrinterIndex();

  request.lStructSize = win::PRINTDLG_SIZE;
  request.hwndOwner = Application ? Application->Handle() : nullptr;
  request.hInstance = Application ? Application->Instance() : nullptr;
  request.Flags = win::PD_PRINTSETUP | win::PD_ENABLESETUPHOOK;
  request.lpfnSetupHook = DialogHook;
  win::BOOL confirmed = win::FALSE;
  try {
    confirmed = TaskModalDialog([&] { return win::PrintDlgA(&request); });
  } catch (...) {
    if (request.hDevMode) win::GlobalFree(request.hDevMode);
    throw;
  }
  if (confirmed) {
    read_names(request.hDevNames, device, driver, port);
    printer.SetPrinter(device, driver, port, request.hDevMode);
    request.hDevMode = nullptr;
  }
  if (request.hDevMode) win::GlobalFree(request.hDevMode);
  if (request.hDevNames) win::GlobalFree(request.hDevNames);
}

}  // namespace vcl
