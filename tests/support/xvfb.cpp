#include "tests/support/xvfb.h"

// Before Xlib, which defines None, a name that the test framework uses.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

namespace test_support {
namespace {

std::string read_pipe(FILE* pipe) {
  std::string out;
  std::array<char, 4096> buffer;
  std::size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), got);
  return out;
}

std::string field(const std::string& text, const std::string& name) {
  const auto at = text.find(name);
  if (at == std::string::npos) throw std::runtime_error("xwininfo gave no " + name);
  return text.substr(at + name.size(), text.find('\n', at) - at - name.size());
}

int lock_starts_and_stops() {
  const int tmp = open("/tmp", O_RDONLY | O_CLOEXEC);
  if (tmp >= 0) flock(tmp, LOCK_EX);
  return tmp;
}

void unlock(int lock) {
  if (lock >= 0) close(lock);
}

}  // namespace

Xvfb::Xvfb(int width, int height, int dpi) {
  // Xvfb picks a free display number itself, but a server that ends removes its socket by
  // name after it gave up the number, so it can take away the socket of one that just took the
  // number over. Starts and stops go one at a time across processes: a lock on /tmp, held
  // until the display answers or the server has ended.
  const int tmp = lock_starts_and_stops();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    unlock(tmp);  // held on, it would stop every other test's server
    throw std::runtime_error("pipe failed");
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::string resolution = std::to_string(dpi);
  std::vector<const char*> argv = {"Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str()};
  if (dpi > 0) argv.insert(argv.end(), {"-dpi", resolution.c_str()});
  // -noreset: the server must not reset when its last client goes, as between two runs of
  // a program, or the next client can find it away for a moment.
  argv.insert(argv.end(), {"-nolisten", "tcp", "-noreset", nullptr});
  pid_ = fork();
  if (pid_ == 0) {
    // The server ends with the test, also when the test is killed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(fds[1], 3);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execvp("Xvfb", const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  if (pid_ > 0) {
    // Xvfb writes its display number once it takes clients.
    pollfd ready{fds[0], POLLIN, 0};
    char c;
    while (poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  }
  close(fds[0]);
  Display* display = nullptr;
  if (!number.empty()) {
    display_ = ":" + number;
    for (int i = 0; i < 200 && !(display = XOpenDisplay(display_.c_str())); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  unlock(tmp);
  if (!display) {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    throw std::runtime_error("Xvfb did not come up");
  }
  XCloseDisplay(display);
}

Xvfb::~Xvfb() {
  if (manager_pid_ > 0) {
    kill(manager_pid_, SIGTERM);
    waitpid(manager_pid_, nullptr, 0);
  }
  if (!manager_home_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(manager_home_, ignored);
  }
  if (pid_ > 0) {
    const int tmp = lock_starts_and_stops();
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    unlock(tmp);
  }
}

std::string Xvfb::run(const std::string& command) const {
  FILE* pipe = popen(("export DISPLAY=" + display_ + "; " + command).c_str(), "r");
  if (!pipe) throw std::runtime_error("popen failed");
  std::string out = read_pipe(pipe);
  pclose(pipe);
  return out;
}

bool Xvfb::has_window(const std::string& title) const {
  return !run("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null").empty();
}

std::string Xvfb::wait_for_window(const std::string& title, std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    const std::string found = run("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null");
    if (!found.empty()) return found.substr(0, found.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < end);
  return "";
}

Xvfb::Geometry Xvfb::geometry(const std::string& window) const {
  const std::string info = run("xwininfo -id " + window);
  return Geometry{std::stoi(field(info, "Absolute upper-left X:")),
                  std::stoi(field(info, "Absolute upper-left Y:")), std::stoi(field(info, "Width:")),
                  std::stoi(field(info, "Height:"))};
}

Xvfb::Geometry Xvfb::outer_geometry(const std::string& window) const {
  // The frame is the window's ancestor that is a child of the root.
  std::string top = window;
  for (int depth = 0; depth < 8; ++depth) {
    const std::string info = run("xwininfo -children -id " + top);
    const std::string root = field(info, "Root window id: ");
    const std::string parent = field(info, "Parent window id: ");
    if (parent.substr(0, parent.find(' ')) == root.substr(0, root.find(' '))) break;
    top = parent.substr(0, parent.find(' '));
  }
  return geometry(top);
}

void Xvfb::start_window_manager() {
  // A home of its own, so that no settings of the user's come in and nothing is written there.
  char home_pattern[] = "/tmp/openbox-home.XXXXXX";
  if (!mkdtemp(home_pattern)) throw std::runtime_error("no folder for the window manager");
  manager_home_ = home_pattern;
  const std::string home = manager_home_;
  manager_pid_ = fork();
  if (manager_pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CACHE_HOME");
    execlp("openbox", "openbox", "--sm-disable", nullptr);
    _exit(127);
  }
  // It looks after the screen once the root names its check window.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (run("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id #") == std::string::npos) {
    if (std::chrono::steady_clock::now() >= end || waitpid(manager_pid_, nullptr, WNOHANG) == manager_pid_)
      throw std::runtime_error("the window manager did not come up");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void Xvfb::set_resources(const std::string& resources) const {
  Display* display = XOpenDisplay(display_.c_str());
  if (!display) throw std::runtime_error("cannot open " + display_);
  XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.c_str()),
                  static_cast<int>(resources.size()));
  XCloseDisplay(display);
}

std::string Xvfb::property(const std::string& window, const std::string& name) const {
  std::string line = run("xprop -id " + window + " " + name);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

void Xvfb::key(const std::string& window, const std::string& key) const {
  run("xdotool windowfocus --sync " + window + " && xdotool key " + key);
}

void Xvfb::request_close(const std::string& window) const {
  Display* display = XOpenDisplay(display_.c_str());
  if (!display) throw std::runtime_error("cannot open " + display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::stoul(window);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XCloseDisplay(display);
}

void Xvfb::screenshot(const std::string& path) const {
  run("import -window root '" + path + "'");
}

}  // namespace test_support
