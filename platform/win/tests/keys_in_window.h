// The user at the keyboard in a GUI test: once the window of a title is mapped on the test's
// Xvfb, presses the keys in it, on a thread of its own, while the test runs the dialog.
#pragma once

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/xvfb.h"

namespace win_test {

class KeysInWindow {
 public:
  // With `looked`, the keys wait until it is set as well: a test that looks at the open dialog
  // from the dialog's own loop sets it once it has looked, so the first key cannot close the
  // dialog before that.
  KeysInWindow(const test_support::Xvfb& xvfb, std::string title, std::vector<std::string> keys,
               std::shared_future<void> looked = {})
      : user_([this, &xvfb, title = std::move(title), keys = std::move(keys), looked = std::move(looked)] {
          window_ = xvfb.wait_for_window(title);
          if (window_.empty()) return;
          // Bounded, so that a look that never comes fails the test instead of hanging it.
          if (looked.valid())
            looked_ = looked.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
          for (const std::string& key : keys) xvfb.key(window_, key);
        }) {}
  ~KeysInWindow() { finish(); }
  KeysInWindow(const KeysInWindow&) = delete;
  KeysInWindow& operator=(const KeysInWindow&) = delete;

  // Waits until the keys are pressed; whether the window appeared.
  bool finish() {
    if (user_.joinable()) user_.join();
    return !window_.empty();
  }
  // Whether the look that the keys waited for came (true when they waited for none).
  bool looked() {
    finish();
    return looked_;
  }

 private:
  std::string window_;
  bool looked_ = true;
  std::thread user_;  // after window_ and looked_, which it writes
};

}  // namespace win_test
