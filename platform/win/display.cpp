#include "platform/win/display.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "platform/host/terminal_lines.h"

namespace win {

namespace {

std::string program;

int display_lost(Display*) {
  host::tool_line_utf8(STDERR_FILENO, program + ": Die Verbindung zur grafischen Anzeige ist abgebrochen.");
  host::hold_until_key();
  // The connection is gone: nothing that exit() would run can reach the display any more.
  _exit(1);
}

// The toolkit reads its options once, from the system's preferences file under /etc and
// then the user's under HOME, and writes both files back on the way, creating them when they
// are missing. This program writes no file: the options are read here, with HOME naming a
// place where nothing can be created and, for a program run by the superuser, with the
// file rights of an unprivileged user, so that /etc stays as it is too. What the files hold
// still applies; without them the defaults do.
void read_toolkit_options() {
  const char* home = std::getenv("HOME");
  const std::string saved = home ? home : "";
  setenv("HOME", "/dev/null", 1);
  constexpr uid_t kNobody = 65534;
  const int user_before = setfsuid(kNobody);
  const int group_before = setfsgid(kNobody);
  Fl::option(Fl::OPTION_VISIBLE_FOCUS);
  setfsgid(static_cast<gid_t>(group_before));
  setfsuid(static_cast<uid_t>(user_before));
  if (home) {
    setenv("HOME", saved.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

// The scale for a resolution in dots per inch.
double scale_for(double dpi) {
  return std::max(1.0, std::round(dpi / 96.0 * 4.0) / 4.0);
}

// The desktop's font resolution, from the resources that the desktop put on the display
// ("Xft.dpi: 192"), or 0 when it gave none.
double resource_dpi() {
  const char* resources = XResourceManagerString(fl_display);
  if (!resources) return 0;
  XrmDatabase database = XrmGetStringDatabase(resources);
  char* type = nullptr;
  XrmValue value{};
  double dpi = 0;
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
    dpi = std::strtod(value.addr, nullptr);
  XrmDestroyDatabase(database);
  return dpi > 0 ? dpi : 0;
}

double screen_dpi() {
  const int millimetres = DisplayWidthMM(fl_display, fl_screen);
  if (millimetres <= 0) return 96;
  return DisplayWidth(fl_display, fl_screen) * 25.4 / millimetres;
}

double scale = 1;

}  // namespace

int Scaled(int length) {
  return static_cast<int>(std::lround(length * scale));
}

void CloseDisplay() {
  fl_close_display();
}

std::string OpenDisplay(const char* program_name, const std::function<void()>& meanwhile) {
  program = program_name;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return "Keine grafische Anzeige verfügbar (DISPLAY ist nicht gesetzt)";
  Display* display = XOpenDisplay(name);
  if (!display)
    return std::string("Keine grafische Anzeige verfügbar (\"") + name + "\" lässt sich nicht öffnen)";
  // The program's windows take keys, never typed text, so the input method that the toolkit
  // opens with the display needs no compose sequences (dead keys, Compose a e): without a table
  // of its own it would read the locale's, thousands of lines, the largest part of the
  // display's start. Only this process reads the setting; it starts no other.
  setenv("XCOMPOSEFILE", "/dev/null", 1);
  // The options change the environment for a moment: before `meanwhile` starts.
  read_toolkit_options();
  // Set before `meanwhile` starts: a display lost while it runs ends the program at once, with
  // no exit() that would end what the other thread still uses.
  XSetIOErrorHandler(display_lost);
  // What `meanwhile` throws goes on from here, as though it had run on this thread.
  std::exception_ptr failed;
  {
    std::jthread beside;
    if (meanwhile)
      beside = std::jthread([&] {
        try {
          meanwhile();
        } catch (...) {
          failed = std::current_exception();
        }
      });
    fl_open_display(display);
  }
  if (failed) std::rethrow_exception(failed);
  Fl_Window::default_xclass(program.c_str());
  const double dpi = resource_dpi();
  scale = scale_for(dpi > 0 ? dpi : screen_dpi());
  // Every widget takes its font size from here when it is made.
  static const Fl_Fontsize font_size = FL_NORMAL_SIZE;
  static const int scrollbar_size = Fl::scrollbar_size();
  FL_NORMAL_SIZE = static_cast<Fl_Fontsize>(std::lround(font_size * scale));
  Fl::scrollbar_size(static_cast<int>(std::lround(scrollbar_size * scale)));
  return "";
}

}  // namespace win
