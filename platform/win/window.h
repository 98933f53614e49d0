// Windows: the top-level windows of this program, drawn with the toolkit on the X display.
//
// X has no window of zero size: a window asked for with width or height 0 is 1 x 1 pixels
// and is never put on the screen, as a window of no size shows nothing.
// A window's rectangle is its outer one, as on Windows: under a window manager the frame
// around it (_NET_FRAME_EXTENTS) is part of it, and a window placed stands with its frame
// where it was put; without a window manager the window is all there is.
#pragma once

#include "platform/win/types.h"

namespace win {

// A new top-level window, not yet shown. `class_name` becomes its X class.
HWND CreateWindowA(const char* class_name, const char* title, int x, int y, int width, int height);
BOOL DestroyWindow(HWND window);

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;
// Shows (and activates) or hides the window; TRUE when it was visible before.
BOOL ShowWindow(HWND window, int command);

BOOL GetWindowRect(HWND window, RECT* rect);

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
// Moves and sizes the window as the flags allow. `insert_after` is not used: this layer
// keeps no z-order of its own, so a call without SWP_NOZORDER raises nothing either.
BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags);

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
// The width or height of the first screen in pixels; 0 for another index.
int GetSystemMetrics(int index);

// A disabled window takes no input. Gives TRUE when the window was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
// The window that the program last made active, or nullptr.
HWND GetActiveWindow();
// Makes the window active and raises it when it is shown; gives the window active before.
HWND SetActiveWindow(HWND window);

using WNDENUMPROC = BOOL (*)(HWND window, LPARAM data);
// Calls `callback` for each of the program's top-level windows, oldest first, until it gives
// FALSE. The program has one thread, so these are the thread's windows.
BOOL EnumThreadWindows(WNDENUMPROC callback, LPARAM data);

// Switches a dialog's three-dimensional look on or off: raised buttons and lists and
// engraved frames, or flat ones with plain borders.
BOOL EnableDialog3D(HWND dialog, BOOL enable);

}  // namespace win
