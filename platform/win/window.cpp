#include "platform/win/window.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "platform/win/detail/window.h"

namespace win {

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

// How long a window manager may take to frame a new window.
constexpr std::chrono::milliseconds kFrameWait{1000};

int ignore_x_error(Display*, XErrorEvent*) {
  return 0;
}

// The values of a 32-bit property, or none when the window lacks it (or is gone).
std::optional<std::vector<long>> property(Window window, const char* name, Atom type) {
  XSync(fl_display, False);
  const auto before = XSetErrorHandler(ignore_x_error);
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(fl_display, window, XInternAtom(fl_display, name, False), 0, 16,
                                        False, type, &actual, &format, &count, &after, &data);
  XSync(fl_display, False);
  XSetErrorHandler(before);
  std::optional<std::vector<long>> values;
  if (status == Success && actual == type && format == 32) {
    const auto* longs = reinterpret_cast<const long*>(data);
    values.emplace(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

// Whether a window manager that follows the desktop conventions looks after the screen: the
// root names its check window, and that window names itself.
bool window_manager_running() {
  const auto check = property(RootWindow(fl_display, fl_screen), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (!check || check->empty()) return false;
  const auto self = property(static_cast<Window>(check->front()), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return self && !self->empty() && self->front() == check->front();
}

// Waits, a short while at most, until `done` holds.
template <typename Condition>
bool wait_for(Condition done) {
  const auto until = std::chrono::steady_clock::now() + kFrameWait;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    pollfd display{ConnectionNumber(fl_display), POLLIN, 0};
    poll(&display, 1, 5);
  }
  return true;
}

// Tells the window manager that the window is a dialog, before it first maps it: a window
// that stands for a moment, placed by the program, which managers then also keep where the
// program put it (PPosition), as they may not for an ordinary window. As on Windows, its title
// bar offers to move and close it and nothing else: a dialog keeps its size, and its owner
// stands for it in the task bar.
void mark_as_dialog(Fl_Window& w) {
  const Window xid = fl_xid(&w);
  const Atom dialog = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(fl_display, xid, XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
  // The window manager hints of Motif, which the managers read for the functions and the
  // decorations they give a window: flags, functions, decorations, input mode, status.
  constexpr long kFunctionsAndDecorations = 1 | 2;
  constexpr long kMove = 4, kClose = 32;
  constexpr long kBorder = 2, kTitle = 8, kMenu = 16;
  const long hints[5] = {kFunctionsAndDecorations, kMove | kClose, kBorder | kTitle | kMenu, 0, 0};
  const Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(fl_display, xid, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
}

// Makes the window on the display without showing it, so that a window manager's frame is
// known before the window is placed. Under a manager it starts iconic: the manager frames it,
// says the frame's extents and shows nothing. Then it is withdrawn again, to be shown later
// as a new window that comes up in its place, as a window that was never iconic, without the
// manager's animation of a window restored. Without a manager it stays unmade until it is
// shown: a window without a frame needs nothing known.
void realize(HWND record) {
  Fl_Window& w = *record->window;
  if (w.shown() || !window_manager_running()) return;
  const int x = w.x(), y = w.y();
  w.iconize();
  const Window xid = fl_xid(&w);
  if (record->dialog) mark_as_dialog(w);
  std::optional<std::vector<long>> extents;
  wait_for([&] {
    extents = property(xid, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    return extents && extents->size() == 4;
  });
  if (extents && extents->size() == 4) {
    record->frame = {static_cast<int>((*extents)[0]), static_cast<int>((*extents)[1]),
                     static_cast<int>((*extents)[2]), static_cast<int>((*extents)[3])};
  }
  XWithdrawWindow(fl_display, xid, fl_screen);
  const Atom wm_state = XInternAtom(fl_display, "WM_STATE", False);
  wait_for([&] { return !property(xid, "WM_STATE", wm_state); });
  if (XWMHints* hints = XGetWMHints(fl_display, xid)) {
    hints->initial_state = NormalState;
    XSetWMHints(fl_display, xid, hints);
    XFree(hints);
  }
  // The toolkit pulls a new window fully onto the screen; it goes back where it was put.
  w.resize(x, y, w.w(), w.h());
}

// Tells the window manager that the window's place is the program's choice.
void keep_place(Fl_Window& w) {
  XSizeHints* hints = XAllocSizeHints();
  long supplied = 0;
  XGetWMNormalHints(fl_display, fl_xid(&w), hints, &supplied);
  hints->flags &= ~USPosition;
  hints->flags |= PPosition;
  hints->x = w.x();
  hints->y = w.y();
  XSetWMNormalHints(fl_display, fl_xid(&w), hints);
  XFree(hints);
}

}  // namespace

HWND adopt_window(std::unique_ptr<Fl_Window> window, std::vector<HWND__::Look> looks) {
  auto* record = new HWND__{std::move(window), std::move(looks)};
  record->dialog = true;
  all_windows().push_back(record);
  realize(record);
  return record;
}

HWND CreateWindowA(const char* class_name, const char* title, int x, int y, int width, int height) {
  auto window = std::make_unique<Fl_Window>(x, y, std::max(width, 1), std::max(height, 1));
  window->end();
  window->copy_label(title ? title : "");
  if (class_name) window->xclass(class_name);
  auto* record = new HWND__{std::move(window), {}};
  record->zero_size = width <= 0 || height <= 0;
  all_windows().push_back(record);
  return record;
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
  const BOOL was_visible = window->shown ? TRUE : FALSE;
  window->shown = command != SW_HIDE;
  if (command == SW_HIDE) {
    window->window->hide();
    if (active_window == window) active_window = nullptr;
  } else if (window->zero_size) {
    // Nothing of it could be seen: it is shown in name only.
    active_window = window;
  } else {
    Fl_Window& w = *window->window;
    const bool new_on_screen = !w.shown();
    // A window made before (framed once, then withdrawn) is mapped anew: the manager is told
    // that its place is given, or it would choose one.
    if (!new_on_screen && !w.visible()) {
      keep_place(w);
      // Here too: the toolkit rewrites the Motif hints whenever the window is moved or sized.
      if (window->dialog) mark_as_dialog(w);
    }
    w.show();
    // The toolkit pulls a new window fully onto the screen; here a window stands where it
    // was put, partly off the screen too, as on Windows.
    if (new_on_screen) {
      XMoveWindow(fl_display, fl_xid(&w), w.x(), w.y());
      if (window->dialog) mark_as_dialog(w);
    }
    active_window = window;
  }
  return was_visible;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!known(window) || !rect) return FALSE;
  const Fl_Window& w = *window->window;
  const HWND__::Frame& f = window->frame;
  *rect = RECT{w.x() - f.left, w.y() - f.top, w.x() + w.w() + f.right, w.y() + w.h() + f.bottom};
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND /*insert_after*/, int x, int y, int width, int height, UINT flags) {
  if (!known(window)) return FALSE;
  Fl_Window& w = *window->window;
  // The position is the frame's; the window stands inside it.
  const int new_x = (flags & SWP_NOMOVE) ? w.x() : x + window->frame.left;
  const int new_y = (flags & SWP_NOMOVE) ? w.y() : y + window->frame.top;
  const int new_width = (flags & SWP_NOSIZE) ? w.w() : std::max(width, 1);
  const int new_height = (flags & SWP_NOSIZE) ? w.h() : std::max(height, 1);
  w.resize(new_x, new_y, new_width, new_height);
  if (!(flags & SWP_NOACTIVATE) && window->shown) SetActiveWindow(window);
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
    if (window->shown && !window->zero_size) window->window->show();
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

}  // namespace win
