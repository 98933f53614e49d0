#include "platform/win/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/win/detail/window.h"
#include "platform/win/display.h"
#include "platform/win/window.h"

namespace win {

namespace {

// At 96 dpi; the box is drawn at the display's scale.
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;

// A red disc with a white cross.
class ErrorIcon : public Fl_Widget {
 public:
  ErrorIcon(int x, int y, int size) : Fl_Widget(x, y, size, size) {}
  void draw() override {
    fl_color(FL_RED);
    fl_pie(x(), y(), w(), h(), 0, 360);
    fl_color(FL_BLACK);
    fl_arc(x(), y(), w(), h(), 0, 360);
    fl_color(FL_WHITE);
    fl_line_style(FL_SOLID | FL_CAP_ROUND, std::max(1, w() / 8));
    const int inset = w() / 3;
    fl_line(x() + inset, y() + inset, x() + w() - inset, y() + h() - inset);
    fl_line(x() + w() - inset, y() + inset, x() + inset, y() + h() - inset);
    fl_line_style(0);
  }
};

// The box's text as it stands: no "@" symbols, no "&" shortcuts.
class PlainText : public Fl_Widget {
 public:
  PlainText(int x, int y, int width, int height, const char* text)
      : Fl_Widget(x, y, width, height), text_(text) {}
  void draw() override {
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    fl_color(FL_FOREGROUND_COLOR);
    fl_draw(text_, x(), y(), w(), h(), FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP, nullptr, 0);
  }

 private:
  const char* text_;
};

// Disables an enabled window and notes it in the list that `data` points to.
BOOL disable_enabled(HWND window, LPARAM data) {
  if (IsWindowEnabled(window)) {
    EnableWindow(window, FALSE);
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
  }
  return TRUE;
}

}  // namespace

int MessageBoxA(HWND /*owner*/, const char* text, const char* caption, UINT type) {
  if (!text) text = "";
  fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
  int text_width = 0, text_height = 0;
  fl_measure(text, text_width, text_height, 0);
  const int margin = Scaled(kMargin), icon_size = Scaled(kIconSize);
  const int button_height = std::max(Scaled(kButtonHeight), fl_height() + Scaled(8));
  const int button_width = std::max(Scaled(kButtonWidth), static_cast<int>(fl_width("OK")) + Scaled(16));
  const bool icon = (type & MB_ICONERROR) != 0;
  const int text_x = margin + (icon ? icon_size + margin : 0);
  const int width = std::max(text_x + text_width + margin, button_width + 2 * margin);
  const int body = std::max(text_height, icon ? icon_size : 0);
  const int height = margin + body + margin + button_height + margin;

  auto window = std::make_unique<Fl_Window>(width, height);
  window->copy_label(caption ? caption : "");
  if (icon) new ErrorIcon(margin, margin, icon_size);
  new PlainText(text_x, margin + (body - text_height) / 2, text_width, text_height, text);
  bool closed = false;
  auto* ok = new Fl_Return_Button((width - button_width) / 2, height - margin - button_height, button_width,
                                  button_height, "OK");
  auto close = [](Fl_Widget*, void* flag) { *static_cast<bool*>(flag) = true; };
  ok->callback(close, &closed);
  window->end();
  // Escape and the close button end the box as OK does.
  window->callback(close, &closed);
  window->set_modal();

  std::vector<HWND> disabled;
  if (type & MB_TASKMODAL) EnumThreadWindows(disable_enabled, reinterpret_cast<LPARAM>(&disabled));

  Fl_Window* shown = window.get();
  HWND box = win::adopt_window(std::move(window), {});
  int x, y, screen_width, screen_height;
  Fl::screen_xywh(x, y, screen_width, screen_height, 0);
  SetWindowPos(box, nullptr, x + (screen_width - width) / 2, y + (screen_height - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(box, SW_SHOW);
  while (!closed && shown->shown()) Fl::wait();
  DestroyWindow(box);
  for (HWND window_before : disabled) EnableWindow(window_before, TRUE);
  return IDOK;
}

}  // namespace win
