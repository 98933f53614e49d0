#include "platform/win/display.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/host/terminal_lines.h"

namespace win {
namespace {

std::string program;

int display_lost(Display*) {
  std::fprintf(stderr, "%s: Die Verbindung zur grafischen Anzeige ist abgebrochen.\n", program.c_str());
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

}  // namespace

std::string OpenDisplay(const char* program_name) {
  program = program_name;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return "Keine grafische Anzeige verfügbar (DISPLAY ist nicht gesetzt)";
  Display* display = XOpenDisplay(name);
  if (!display)
    return std::string("Keine grafische Anzeige verfügbar (\"") + name + "\" lässt sich nicht öffnen)";
  fl_open_display(display);
  XSetIOErrorHandler(display_lost);
  Fl_Window::default_xclass(program.c_str());
  read_toolkit_options();
  return "";
}

}  // namespace win
