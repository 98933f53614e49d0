// The message box: a caption, a text of one or more lines, an icon and an OK button.
#pragma once

#include "platform/win/types.h"

namespace win {

inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_ICONERROR = 0x0010;
inline constexpr UINT MB_TASKMODAL = 0x2000;

inline constexpr int IDOK = 1;

// Shows the box centred on the screen and waits until it is closed: by OK, Return, Escape or
// the window's close button, each of which gives IDOK. With MB_TASKMODAL every other window of
// the program is disabled meanwhile. MB_ICONERROR shows the error icon.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

}  // namespace win
