#include "platform/win/spooler.h"

#include <algorithm>

#include "platform/win/detail/printer_settings.h"
#include "platform/win/printer_source.h"

namespace win {

struct HANDLE__ {
  std::string device;
  win::PaperChoices choices;
};

std::vector<PRINTER_INFO_2A> EnumPrintersA() {
  std::vector<PRINTER_INFO_2A> list;
  for (const win::InstalledPrinter& printer : win::printer_source().printers()) {
    list.push_back({printer.device, printer.driver, printer.port});
  }
  return list;
}

BOOL OpenPrinterA(const char* device, HANDLE* printer, void* /*defaults*/) {
  if (!device || !printer) return FALSE;
  std::optional<win::PaperChoices> choices = win::printer_source().paper_choices(device);
  if (!choices) return FALSE;
  *printer = new HANDLE__{device, std::move(*choices)};
  return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
  if (!printer) return FALSE;
  delete printer;
  return TRUE;
}

LONG DocumentPropertiesA(HWND /*owner*/, HANDLE printer, const char* /*device*/, DEVMODE* out,
                         const DEVMODE* /*in*/, DWORD mode) {
  if (!printer) return -1;
  const win::Settings preset = win::default_settings(printer->choices);
  if (mode == 0) return static_cast<LONG>(win::devmode_size(preset));
  if (!(mode & DM_OUT_BUFFER) || !out) return -1;
  win::write_devmode(printer->device, preset, out);
  return 1;
}

DevModeKeywords ReadDevModeKeywords(const DEVMODE& settings) {
  DevModeKeywords keywords;
  if (settings.dmDriverExtra == 0) return keywords;
  const char* extra = reinterpret_cast<const char*>(&settings) + settings.dmSize;
  const char* end = extra + settings.dmDriverExtra;
  const char* media_end = std::find(extra, end, '\0');
  keywords.media.assign(extra, media_end);
  if (media_end != end) keywords.media_source.assign(media_end + 1, std::find(media_end + 1, end, '\0'));
  return keywords;
}

}  // namespace win
