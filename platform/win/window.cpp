#include "platform/win/window.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <string>

#include "platform/win/detail/window_record.h"

namespace {

// The program's top-level windows, oldest first.
std::vector<HWND>& all_windows() {
  static std::vector<HWND> windows;
  return windows;
}

HWND active_window = nullptr;

bool known(HWND window) {
  const auto& windows = all_windows();
  return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

}  // namespace

namespace win {

HWND adopt_window(std::unique_ptr<Fl_Window> window, std::vector<HWND__::Look> looks) {
  auto* record = new HWND__{std::move(window), std::move(looks)};
  all_windows().push_back(record);
  return record;
}

}  // namespace win

HWND CreateWindowA(const char* class_name, const char* title, int x, int y, int width, int height) {
  auto window = std::make_unique<Fl_Window>(x, y, std::max(width, 1), std::max(height, 1));
  window->end();
  window->copy_label(title ? title : "");
  if (class_name) window->xclass(class_name);
  return win::adopt_window(std::move(window), {});
}

BOOL DestroyWindow(HWND window) {
  if (!known(window)) return FALSE;
  auto& windows = all_windows();
  windows.erase(std::find(windows.begin(), windows.end(), window));
  if (active_window == window) active_window = nullptr;
  window->window->hide();
  delete window;
  return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
  if (!known(window)) return FALSE;
  const BOOL was_visible = window->window->shown() ? TRUE : FALSE;
  if (command == SW_HIDE) {
    window->window->hide();
    if (active_window == window) active_window = nullptr;
  } else {
    Fl_Window& w = *window->window;
    const bool new_on_screen = !w.shown();
    w.show();
    // The toolkit pulls a new window fully onto the screen; here a window stands where it
    // was put, partly off the screen too, as on Windows.
    if (new_on_screen) XMoveWindow(fl_display, fl_xid(&w), w.x(), w.y());
    active_window = window;
  }
  return was_visible;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!known(window) || !rect) return FALSE;
  const Fl_Window& w = *window->window;
  *rect = RECT{w.x(), w.y(), w.x() + w.w(), w.y() + w.h()};
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND /*insert_after*/, int x, int y, int width, int height, UINT flags) {
  if (!known(window)) return FALSE;
  Fl_Window& w = *window->window;
  const int new_x = (flags & SWP_NOMOVE) ? w.x() : x;
  const int new_y = (flags & SWP_NOMOVE) ? w.y() : y;
  const int new_width = (flags & SWP_NOSIZE) ? w.w() : std::max(width, 1);
  const int new_height = (flags & SWP_NOSIZE) ? w.h() : std::max(height, 1);
  w.resize(new_x, new_y, new_width, new_height);
  if (!(flags & SWP_NOACTIVATE) && w.shown()) SetActiveWindow(window);
  return TRUE;
}

int GetSystemMetrics(int index) {
  int x, y, width, height;
  Fl::screen_xywh(x, y, width, height, 0);
  if (index == SM_CXSCREEN) return width;
  if (index == SM_CYSCREEN) return height;
  return 0;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  if (!known(window)) return FALSE;
  const BOOL was_disabled = window->window->active() ? FALSE : TRUE;
  if (enable) {
    window->window->activate();
  } else {
    window->window->deactivate();
  }
  return was_disabled;
}

BOOL IsWindowEnabled(HWND window) {
  return known(window) && window->window->active() ? TRUE : FALSE;
}

HWND GetActiveWindow() {
  return active_window;
}

HWND SetActiveWindow(HWND window) {
  const HWND before = active_window;
  if (known(window)) {
    active_window = window;
    if (window->window->shown()) window->window->show();
  }
  return before;
}

BOOL EnumThreadWindows(WNDENUMPROC callback, LPARAM data) {
  // A copy: the callback may create or destroy windows.
  const std::vector<HWND> windows = all_windows();
  for (HWND window : windows) {
    if (known(window) && !callback(window, data)) return FALSE;
  }
  return TRUE;
}

BOOL EnableDialog3D(HWND dialog, BOOL enable) {
  if (!known(dialog)) return FALSE;
  for (const HWND__::Look& look : dialog->looks) look.widget->box(enable ? look.raised : look.flat);
  dialog->window->redraw();
  return TRUE;
}
