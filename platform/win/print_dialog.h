// The common print dialog in its print-setup form: the installed printers with their state and
// location, and the chosen printer's paper size, paper source and orientation, with OK and
// Abbrechen. Return confirms; Escape and the window's close button cancel.
#pragma once

#include "platform/win/types.h"

namespace win {

inline constexpr DWORD PD_PRINTSETUP = 0x00000040;
inline constexpr DWORD PD_ENABLESETUPHOOK = 0x00002000;

// The size of the request as the dialog knows it, in the packed layout of its first version;
// a request naming another size is refused.
inline constexpr DWORD PRINTDLG_SIZE = 66;

// Called for the dialog's messages before the dialog acts on them: WM_INITDIALOG once it is
// built and not yet shown (lparam: the request), WM_DESTROY once it is hidden and before it
// goes. Nothing else is sent here.
using LPSETUPHOOKPROC = UINT_PTR (*)(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

struct PRINTDLG {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;   // out: the chosen printer's settings (a DEVMODE), or 0
  HGLOBAL hDevNames;  // out: the chosen printer's names (a DEVNAMES)
  void* hDC;
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  void* lpfnPrintHook;
  LPSETUPHOOKPROC lpfnSetupHook;
  const char* lpPrintTemplateName;
  const char* lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};

// The names of a printer: offsets, in bytes from the start of the block, of the driver,
// device and port names, each ended by a zero byte, which follow the header in the block.
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
};
inline constexpr WORD DN_DEFAULTPRN = 0x0001;

// Shows the dialog modally and waits until it closes. Given a settings block (hDevMode), it
// starts on the printer that the block names, with the block's paper and orientation; given
// none, or one naming no installed printer, on the system's default printer (the first
// installed printer when the default names none). hDevNames must be 0 on the way in. The
// owner is disabled while the dialog is open. Gives TRUE when the user confirmed: hDevNames
// and hDevMode are then new movable blocks that the caller owns (hDevMode 0 when the printer
// could not be asked for its settings), and a block handed in is freed. Gives FALSE when the
// user cancelled or the dialog could not be shown (no printer installed, a request it does not
// know), with the blocks left as they were.
BOOL PrintDlgA(PRINTDLG* request);

}  // namespace win
