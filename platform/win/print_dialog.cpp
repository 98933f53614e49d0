#include "platform/win/print_dialog.h"

#include <FL/Fl.H>

#include <cstring>
#include <memory>
#include <string>

#include "platform/win/detail/print_setup_window.h"
#include "platform/win/detail/window.h"
#include "platform/win/memory.h"
#include "platform/win/spooler.h"
#include "platform/win/window.h"

namespace win {

namespace {

// The place of the system's default printer in the list: the first printer named exactly
// as the default entry's first item; the first printer when none is.
std::size_t default_place(const std::vector<win::InstalledPrinter>& printers) {
  const std::optional<std::string> entry = win::printer_source().default_entry();
  if (!entry) return 0;
  const std::string device = entry->substr(0, entry->find(','));
  for (std::size_t i = 0; i < printers.size(); ++i) {
    if (printers[i].device == device) return i;
  }
  return 0;
}

// The dialog while it exists: its owner stays disabled, and whichever way the dialog ends,
// the hook hears WM_DESTROY after the window is hidden, and the owner is enabled again.
class OpenDialog {
 public:
  OpenDialog(const PRINTDLG& request, std::unique_ptr<win::PrintSetupWindow> window)
      : request_(request), window_(window.get()) {
    std::vector<HWND__::Look> looks = window->looks();
    dialog_ = win::adopt_window(std::move(window), std::move(looks));
    owner_was_disabled_ = request_.hwndOwner ? EnableWindow(request_.hwndOwner, FALSE) : TRUE;
  }
  ~OpenDialog() {
    ShowWindow(dialog_, SW_HIDE);
    if (hooked()) request_.lpfnSetupHook(dialog_, WM_DESTROY, 0, 0);
    DestroyWindow(dialog_);
    if (!owner_was_disabled_) EnableWindow(request_.hwndOwner, TRUE);
  }
  OpenDialog(const OpenDialog&) = delete;
  OpenDialog& operator=(const OpenDialog&) = delete;

  bool hooked() const { return (request_.Flags & PD_ENABLESETUPHOOK) && request_.lpfnSetupHook; }
  HWND handle() const { return dialog_; }
  win::PrintSetupWindow& window() const { return *window_; }

 private:
  const PRINTDLG& request_;
  win::PrintSetupWindow* window_;
  HWND dialog_;
  BOOL owner_was_disabled_;
};

HGLOBAL settings_block(const win::InstalledPrinter& printer, const win::Settings& settings) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, win::devmode_size(settings));
  if (!block) throw std::bad_alloc();
  win::write_devmode(printer.device, settings, static_cast<DEVMODE*>(GlobalLock(block)));
  GlobalUnlock(block);
  return block;
}

HGLOBAL names_block(const win::InstalledPrinter& printer, bool is_default) {
  const std::size_t header = sizeof(DEVNAMES);
  const std::size_t size =
      header + printer.driver.size() + 1 + printer.device.size() + 1 + printer.port.size() + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!block) throw std::bad_alloc();
  auto* names = static_cast<DEVNAMES*>(GlobalLock(block));
  char* bytes = reinterpret_cast<char*>(names);
  std::size_t offset = header;
  auto put = [&](const std::string& text) {
    std::memcpy(bytes + offset, text.c_str(), text.size() + 1);
    const WORD at = static_cast<WORD>(offset);
    offset += text.size() + 1;
    return at;
  };
  names->wDriverOffset = put(printer.driver);
  names->wDeviceOffset = put(printer.device);
  names->wOutputOffset = put(printer.port);
  names->wDefault = is_default ? DN_DEFAULTPRN : 0;
  GlobalUnlock(block);
  return block;
}

}  // namespace

BOOL PrintDlgA(PRINTDLG* request) {
  if (!request || request->lStructSize != PRINTDLG_SIZE || !(request->Flags & PD_PRINTSETUP)) return FALSE;
  if (request->hDevNames) return FALSE;
  std::vector<win::InstalledPrinter> printers = win::printer_source().printers();
  if (printers.empty()) return FALSE;
  std::size_t start = default_place(printers);
  std::optional<win::Settings> preset;
  if (request->hDevMode) {
    const std::size_t size = GlobalSize(request->hDevMode);
    if (size < sizeof(DEVMODE)) return FALSE;
    const auto* given = static_cast<const DEVMODE*>(GlobalLock(request->hDevMode));
    const DEVMODE record = *given;
    // The private part is read only where the block really holds it.
    const DevModeKeywords keywords = std::size_t{record.dmSize} + record.dmDriverExtra <= size
                                         ? ReadDevModeKeywords(*given)
                                         : DevModeKeywords{};
    GlobalUnlock(request->hDevMode);
    const std::string device(record.dmDeviceName, strnlen(record.dmDeviceName, CCHDEVICENAME));
    for (std::size_t i = 0; i < printers.size() && !preset; ++i) {
      if (printers[i].device.substr(0, CCHDEVICENAME - 1) == device) {
        start = i;
        preset = win::Settings{keywords.media, "", keywords.media_source, 0,
                               record.dmOrientation == DMORIENT_LANDSCAPE};
      }
    }
  }

  OpenDialog dialog(*request,
                    std::make_unique<win::PrintSetupWindow>(printers, start, preset ? &*preset : nullptr));
  if (dialog.hooked())
    request->lpfnSetupHook(dialog.handle(), WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(request));
  ShowWindow(dialog.handle(), SW_SHOW);
  dialog.window().focus_list();
  win::PrintSetupWindow& window = dialog.window();
  while (window.outcome() == win::PrintSetupWindow::Outcome::open && window.shown()) Fl::wait();
  if (window.outcome() != win::PrintSetupWindow::Outcome::confirmed) return FALSE;

  const win::InstalledPrinter& chosen = window.chosen_printer();
  HGLOBAL names = names_block(chosen, window.chosen_place() == start);
  HGLOBAL settings = nullptr;
  if (window.has_settings()) {
    try {
      settings = settings_block(chosen, window.chosen_settings());
    } catch (...) {
      GlobalFree(names);
      throw;
    }
  }
  // The settings handed in are replaced by the chosen ones.
  if (request->hDevMode) GlobalFree(request->hDevMode);
  request->hDevNames = names;
  request->hDevMode = settings;
  return TRUE;
}

}  // namespace win
