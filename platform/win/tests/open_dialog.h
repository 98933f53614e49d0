// What a GUI test does from the loop of the dialog that it runs: look at the dialog once it
// is modal and mapped, and end a dialog that the test's keys never reached.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <functional>
#include <future>
#include <utility>

namespace win_test {

// While it lives, a dialog still open after 20 s is ended, so that a failing test does not
// hang.
class DialogWatchdog {
 public:
  DialogWatchdog() { Fl::add_timeout(20.0, end_dialog); }
  ~DialogWatchdog() { Fl::remove_timeout(end_dialog); }
  DialogWatchdog(const DialogWatchdog&) = delete;
  DialogWatchdog& operator=(const DialogWatchdog&) = delete;

 private:
  static void end_dialog(void*) {
    if (Fl::modal()) Fl::modal()->hide();
  }
};

// While it lives, `look` is handed the dialog from the dialog's own loop, once, as soon as the
// dialog is modal and mapped; until then the loop asks again at its next turns. looked() is
// ready after the look, so that the keys that close the dialog can wait for it.
class LookAtDialog {
 public:
  explicit LookAtDialog(std::function<void(Fl_Window&)> look) : look_(std::move(look)) {
    Fl::add_timeout(0.01, poll, this);
  }
  ~LookAtDialog() { Fl::remove_timeout(poll, this); }
  LookAtDialog(const LookAtDialog&) = delete;
  LookAtDialog& operator=(const LookAtDialog&) = delete;

  std::shared_future<void> looked() const { return looked_; }

 private:
  static void poll(void* data) {
    auto* self = static_cast<LookAtDialog*>(data);
    Fl_Window* dialog = Fl::modal();
    if (!dialog || !dialog->shown() || !dialog->visible()) {
      Fl::repeat_timeout(0.01, poll, data);
      return;
    }
    self->look_(*dialog);
    self->done_.set_value();
  }

  std::function<void(Fl_Window&)> look_;
  std::promise<void> done_;
  std::shared_future<void> looked_ = done_.get_future().share();
};

}  // namespace win_test
