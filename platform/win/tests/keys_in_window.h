// The user at the keyboard in a GUI test: once the window of a title appears on the test's
// Xvfb, presses the keys in it, on a thread of its own, while the test runs the dialog.
#pragma once

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/xvfb.h"

namespace win::testing {

class KeysInWindow {
 public:
  KeysInWindow(const test_support::Xvfb& xvfb, std::string title, std::vector<std::string> keys)
      : user_([this, &xvfb, title = std::move(title), keys = std::move(keys)] {
          window_ = xvfb.wait_for_window(title);
          for (const std::string& key : keys) {
            if (!window_.empty()) xvfb.key(window_, key);
          }
        }) {}
  ~KeysInWindow() { finish(); }
  KeysInWindow(const KeysInWindow&) = delete;
  KeysInWindow& operator=(const KeysInWindow&) = delete;

  // Waits until the keys are pressed; whether the window appeared.
  bool finish() {
    if (user_.joinable()) user_.join();
    return !window_.empty();
  }

 private:
  std::string window_;
  std::thread user_;  // after window_, which it writes
};

}  // namespace win::testing
