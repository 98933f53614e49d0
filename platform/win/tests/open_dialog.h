// What a GUI test does from the loop of the dialog that it runs: look at the dialog once it
// is modal and mapped, and end, as a failure, a dialog that the test's keys never closed.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <future>
#include <string>
#include <utility>

namespace win_test {

// While it lives, a dialog still open after 20 s is ended, so that a failing test does not
// hang, and the test fails: a dialog that the watchdog ended would otherwise look cancelled,
// as after Escape. The failure says what the dialog saw: its title, the keys that reached it
// and where the focus stood.
class DialogWatchdog {
 public:
  DialogWatchdog() : dispatch_before_(Fl::event_dispatch()) {
    watching_ = this;
    Fl::event_dispatch(note_keys);
    Fl::add_timeout(kSeconds, end_dialog, this);
  }
  ~DialogWatchdog() {
    Fl::remove_timeout(end_dialog, this);
    Fl::event_dispatch(dispatch_before_);
    watching_ = nullptr;
  }
  DialogWatchdog(const DialogWatchdog&) = delete;
  DialogWatchdog& operator=(const DialogWatchdog&) = delete;

 private:
  static constexpr double kSeconds = 20.0;

  static std::string key_name() {
    switch (Fl::event_key()) {
      case FL_Enter: return "Return";
      case FL_Escape: return "Escape";
      case FL_Tab: return "Tab";
      case FL_Up: return "Up";
      case FL_Down: return "Down";
      case FL_Left: return "Left";
      case FL_Right: return "Right";
      default: break;
    }
    const std::string text = Fl::event_text() ? Fl::event_text() : "";
    if (!text.empty() && static_cast<unsigned char>(text[0]) >= 0x20) return text;
    char code[16];
    std::snprintf(code, sizeof code, "0x%x", static_cast<unsigned>(Fl::event_key()));
    return code;
  }

  static int note_keys(int event, Fl_Window* window) {
    if (event == FL_KEYDOWN && watching_) {
      std::string& keys = watching_->keys_;
      keys += (keys.empty() ? "" : " ") + key_name();
    }
    return Fl::handle_(event, window);
  }

  static void end_dialog(void* data) {
    auto* self = static_cast<DialogWatchdog*>(data);
    Fl_Window* dialog = Fl::modal();
    if (!dialog) return;
    const Fl_Widget* focus = Fl::focus();
    ADD_FAILURE() << "the watchdog ended the dialog \"" << (dialog->label() ? dialog->label() : "")
                  << "\" after " << kSeconds
                  << " s; the keys that reached it: " << (self->keys_.empty() ? "none" : self->keys_)
                  << "; the focus on "
                  << (focus && focus->label() ? "\"" + std::string(focus->label()) + "\""
                                              : "a widget without label");
    dialog->hide();
  }

  static inline DialogWatchdog* watching_ = nullptr;
  Fl_Event_Dispatch dispatch_before_;
  std::string keys_;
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
