// What a window handle stands for: a toolkit window and what this layer keeps about it.
#pragma once

#include <FL/Enumerations.H>

#include <memory>
#include <vector>

#include "platform/win/types.h"

class Fl_Widget;
class Fl_Window;

struct HWND__ {
  // One widget whose box differs between the three-dimensional look and the flat one.
  struct Look {
    Fl_Widget* widget;
    Fl_Boxtype raised;
    Fl_Boxtype flat;
  };

  std::unique_ptr<Fl_Window> window;
  std::vector<Look> looks;
};

namespace win {

// Takes over a window built elsewhere in this layer (a dialog, a message box) as a handle
// that the window calls know; DestroyWindow ends it.
HWND adopt_window(std::unique_ptr<Fl_Window> window, std::vector<HWND__::Look> looks);

}  // namespace win
