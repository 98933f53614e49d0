// The basic types of the Windows calls that the class library makes, on Linux.
//
// Handles are pointers to records of this layer; 0 (nullptr) is "no handle", as on Windows.
// Texts handed to the ...A calls are the host's narrow strings, UTF-8.
#pragma once

#include <cstdint>

namespace win {

using BOOL = int;
using UINT = unsigned int;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using UINT_PTR = std::uintptr_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

struct HWND__;  // a window of this layer
using HWND = HWND__*;
struct HINSTANCE__;  // the program's module
using HINSTANCE = HINSTANCE__*;
struct HGLOBAL__;  // a movable memory block
using HGLOBAL = HGLOBAL__*;
struct HANDLE__;  // an open printer
using HANDLE = HANDLE__*;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

// The messages that a dialog hook receives.
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_INITDIALOG = 0x0110;

}  // namespace win
