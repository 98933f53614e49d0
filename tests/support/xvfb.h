// An Xvfb server of its own for a GUI test, on a display number that Xvfb picks itself, and
// the few looks and keys a test needs: find a window, its geometry and properties, keys to it,
// the window manager's close request, a screenshot.
#pragma once

#include <chrono>
#include <string>

namespace test_support {

class Xvfb {
 public:
  // Starts Xvfb with one screen of that size, of `dpi` dots per inch where it is given (else
  // Xvfb's own); throws std::runtime_error when it does not come up.
  explicit Xvfb(int width = 1024, int height = 768, int dpi = 0);
  ~Xvfb();  // stops the server
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  std::string display() const { return display_; }  // ":N"
  std::string env() const { return "DISPLAY=" + display_; }

  // Polls every 10 ms for a mapped window whose name is exactly `title`; its id, or "" when
  // none appears in time.
  std::string wait_for_window(const std::string& title,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Whether a mapped window of that name exists now.
  bool has_window(const std::string& title) const;

  struct Geometry {
    int x, y, width, height;
  };
  // The window's place and size on the screen (xwininfo).
  Geometry geometry(const std::string& window) const;
  // The same with the window manager's frame around it: the window's top-level ancestor.
  Geometry outer_geometry(const std::string& window) const;

  // Starts a window manager (openbox, with settings of its own) on the display and waits
  // until it looks after the screen; it stops with the display. Throws std::runtime_error
  // when it does not come up.
  void start_window_manager();
  // Puts the resources that a desktop gives its programs on the display, as xrdb does
  // ("Xft.dpi: 192"); programs started afterwards read them.
  void set_resources(const std::string& resources) const;
  // xprop's line for one property, such as "WM_NAME(STRING) = \"...\"".
  std::string property(const std::string& window, const std::string& name) const;
  // Focuses the window and presses the key (an X key name such as Return, Escape, Up).
  void key(const std::string& window, const std::string& key) const;
  // Asks the window to close as a window manager does (WM_DELETE_WINDOW).
  void request_close(const std::string& window) const;
  // Writes a PNG of the whole screen.
  void screenshot(const std::string& path) const;

  // Runs a shell command with this display, giving its standard output.
  std::string run(const std::string& command) const;

 private:
  int pid_ = -1;
  int manager_pid_ = -1;
  std::string display_;
  std::string manager_home_;
};

}  // namespace test_support
