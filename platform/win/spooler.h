// The spooler's printer services: the installed printers and a printer's driver settings.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

namespace win {

inline constexpr int CCHDEVICENAME = 32;
inline constexpr int CCHFORMNAME = 32;

inline constexpr DWORD DM_ORIENTATION = 0x00000001;
inline constexpr DWORD DM_PAPERSIZE = 0x00000002;
inline constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
inline constexpr DWORD DM_FORMNAME = 0x00010000;

inline constexpr short DMORIENT_PORTRAIT = 1;
inline constexpr short DMORIENT_LANDSCAPE = 2;
// The paper has no number of its own: dmFormName and the private part name it.
inline constexpr short DMPAPER_USER = 256;

// A printer's driver settings. dmSize bytes of this record are followed by dmDriverExtra bytes
// of the driver's own: here the printer's CUPS keywords for the paper size and the paper
// source, each ended by a zero byte. dmDefaultSource counts the printer's sources from 1
// (0: the printer has only one feed).
struct DEVMODE {
  char dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  short dmOrientation;
  short dmPaperSize;
  short dmDefaultSource;
  char dmFormName[CCHFORMNAME];
};

inline constexpr WORD DM_SPECVERSION = 0x0400;

// Reads the keywords of the private part of a settings record that holds dmDriverExtra bytes
// after its public part; empty texts where it holds none.
struct DevModeKeywords {
  std::string media;
  std::string media_source;
};
DevModeKeywords ReadDevModeKeywords(const DEVMODE& settings);

// One installed printer: its device, driver and port names.
struct PRINTER_INFO_2A {
  std::string pPrinterName;
  std::string pDriverName;
  std::string pPortName;
};
// The installed printers in the system's order.
std::vector<PRINTER_INFO_2A> EnumPrintersA();

// Opens the named printer; FALSE when it cannot be opened or asked for its settings.
BOOL OpenPrinterA(const char* device, HANDLE* printer, void* defaults);
BOOL ClosePrinter(HANDLE printer);

inline constexpr DWORD DM_OUT_BUFFER = 2;
// With mode 0: the size of the printer's settings record with its private part. With
// DM_OUT_BUFFER: writes the printer's default settings to `out` (that many bytes) and gives 1
// (IDOK). Below 0 on failure.
LONG DocumentPropertiesA(HWND owner, HANDLE printer, const char* device, DEVMODE* out, const DEVMODE* in,
                         DWORD mode);

}  // namespace win
