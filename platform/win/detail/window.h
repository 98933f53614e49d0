// Internal to this layer, from window.cpp: what a window handle stands for, a toolkit window
// and what this layer keeps about it.
#pragma once

#include <FL/Enumerations.H>

#include <memory>
#include <vector>

#include "platform/win/types.h"

class Fl_Widget;
class Fl_Window;

namespace win {

struct HWND__ {
  // One widget whose box differs between the three-dimensional look and the flat one.
  struct Look {
    Fl_Widget* widget;
    Fl_Boxtype raised;
    Fl_Boxtype flat;
  };

  // What the window manager's frame adds on each side of the window.
  struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
  };

  std::unique_ptr<Fl_Window> window;
  std::vector<Look> looks;
  Frame frame{};
  // Asked for with width or height 0: it is never put on the screen.
  bool zero_size = false;
  // Between ShowWindow's SW_SHOW and SW_HIDE.
  bool shown = false;
  // A dialog or a message box: known as a dialog to the window manager.
  bool dialog = false;
};

// Takes over a window built elsewhere in this layer (a dialog, a message box) as a handle
// that the window calls know; DestroyWindow ends it. The window is made on the display at
// once, not yet shown, so that its frame is known before anyone places it. To the window
// manager it is a dialog.
HWND adopt_window(std::unique_ptr<Fl_Window> window, std::vector<HWND__::Look> looks);

}  // namespace win
