// The print-setup dialog in this process, on an Xvfb of its own, with made-up printers;
// xdotool plays the user from a second thread while the dialog's loop runs here.
#include "platform/win/print_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/display.h"
#include "platform/win/memory.h"
#include "platform/win/spooler.h"
#include "platform/win/tests/fake_printer_source.h"
#include "platform/win/tests/keys_in_window.h"
#include "platform/win/tests/open_dialog.h"
#include "platform/win/window.h"
#include "tests/support/xvfb.h"

namespace {

std::unique_ptr<test_support::Xvfb> xvfb;

struct HookCall {
  win::UINT message;
  win::BOOL owner_enabled;
  bool request_passed;
};
std::vector<HookCall> hook_calls;
win::HWND owner = nullptr;
win::PRINTDLG* current_request = nullptr;

win::UINT_PTR record_hook(win::HWND, win::UINT message, win::WPARAM, win::LPARAM lparam) {
  hook_calls.push_back(
      {message, win::IsWindowEnabled(owner), reinterpret_cast<win::PRINTDLG*>(lparam) == current_request});
  return message == win::WM_INITDIALOG ? 1 : 0;
}

class PrintDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // At twice the size, as on a screen of 192 dpi: the dialog lays itself out for its fonts.
    xvfb = std::make_unique<test_support::Xvfb>(2048, 1536, 192);
    setenv("DISPLAY", xvfb->display().c_str(), 1);
    ASSERT_EQ(win::OpenDisplay("print_dialog_test"), "");
    owner = win::CreateWindowA("print_dialog_test", "owner", 10, 10, 0, 0);
    win::ShowWindow(owner, win::SW_SHOW);
  }
  static void TearDownTestSuite() {
    win::DestroyWindow(owner);
    win::CloseDisplay();
    xvfb.reset();
  }

  // Runs the dialog while the keys are pressed in it; gives PrintDlgA's result. With
  // `looked`, the keys wait until a look from the dialog's loop has set it.
  win::BOOL run(win::PRINTDLG& request, std::vector<std::string> keys, std::shared_future<void> looked = {}) {
    hook_calls.clear();
    current_request = &request;
    win_test::KeysInWindow user(*xvfb, "Druckeinrichtung", std::move(keys), std::move(looked));
    const win_test::DialogWatchdog watchdog;
    const win::BOOL result = win::PrintDlgA(&request);
    EXPECT_TRUE(user.finish()) << "the dialog did not appear";
    EXPECT_TRUE(user.looked()) << "the dialog was never modal and mapped while it was open";
    return result;
  }
};

win::PRINTDLG setup_request() {
  win::PRINTDLG request{};
  request.lStructSize = win::PRINTDLG_SIZE;
  request.hwndOwner = owner;
  request.Flags = win::PD_PRINTSETUP | win::PD_ENABLESETUPHOOK;
  request.lpfnSetupHook = record_hook;
  return request;
}

std::string name_at(const win::DEVNAMES* names, win::WORD offset) {
  return reinterpret_cast<const char*>(names) + offset;
}

TEST_F(PrintDialog, StartsOnTheDefaultAndGivesBackTheConfirmedChoice) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    win::BOOL confirmed;
    std::string device;  // of the names block
    std::string driver;
    win::WORD is_default;
    bool has_settings;
  };
  const Case cases[] = {
      {"Return on the start", {"Return"}, win::TRUE, "beta", "Beta Model", win::DN_DEFAULTPRN, true},
      {"another printer", {"Down", "Return"}, win::TRUE, "gamma", "Gamma Model", 0, true},
      {"a printer that cannot be asked", {"Up", "Return"}, win::TRUE, "alpha", "Alpha Model", 0, false},
      {"Escape", {"Down", "Escape"}, win::FALSE, "", "", 0, false},
  };
  for (const Case& c : cases) {
    win_test::FakePrinterSource source;
    source.add("alpha", "Alpha Model", "file:///out/alpha");
    source.add("beta", "Beta Model", "file:///out/beta");
    source.add("gamma", "Gamma Model", "file:///out/gamma");
    source.paper.erase("alpha");
    source.entry = "beta,Beta Model,file:///out/beta";

    win::PRINTDLG request = setup_request();
    EXPECT_EQ(run(request, c.keys), c.confirmed) << c.what;
    ASSERT_EQ(hook_calls.size(), 2u) << c.what;
    EXPECT_EQ(hook_calls[0].message, win::WM_INITDIALOG) << c.what;
    EXPECT_TRUE(hook_calls[0].request_passed) << c.what;
    EXPECT_EQ(hook_calls[0].owner_enabled, win::FALSE) << c.what;
    EXPECT_EQ(hook_calls[1].message, win::WM_DESTROY) << c.what;
    EXPECT_EQ(win::IsWindowEnabled(owner), win::TRUE) << c.what;

    if (!c.confirmed) {
      EXPECT_EQ(request.hDevNames, nullptr) << c.what;
      EXPECT_EQ(request.hDevMode, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(request.hDevNames, nullptr) << c.what;
    const auto* names = static_cast<const win::DEVNAMES*>(win::GlobalLock(request.hDevNames));
    EXPECT_EQ(name_at(names, names->wDeviceOffset), c.device) << c.what;
    EXPECT_EQ(name_at(names, names->wDriverOffset), c.driver) << c.what;
    EXPECT_EQ(name_at(names, names->wOutputOffset), "file:///out/" + c.device) << c.what;
    EXPECT_EQ(names->wDefault, c.is_default) << c.what;
    win::GlobalUnlock(request.hDevNames);
    win::GlobalFree(request.hDevNames);

    EXPECT_EQ(request.hDevMode != nullptr, c.has_settings) << c.what;
    if (request.hDevMode) {
      const auto* mode = static_cast<const win::DEVMODE*>(win::GlobalLock(request.hDevMode));
      EXPECT_EQ(std::string(mode->dmDeviceName), c.device) << c.what;
      EXPECT_EQ(win::ReadDevModeKeywords(*mode).media, "iso_a4_210x297mm") << c.what;
      EXPECT_EQ(win::ReadDevModeKeywords(*mode).media_source, "manual") << c.what;
      win::GlobalUnlock(request.hDevMode);
      win::GlobalFree(request.hDevMode);
    }
  }
}

TEST_F(PrintDialog, StartsOnThePrinterAndPaperOfAGivenSettingsBlock) {
  win_test::FakePrinterSource source;
  source.add("alpha");
  source.add("beta");
  source.entry = "beta";
  win::HANDLE printer = nullptr;
  ASSERT_EQ(win::OpenPrinterA("alpha", &printer, nullptr), win::TRUE);
  win::HGLOBAL given = win::GlobalAlloc(
      win::GMEM_MOVEABLE, win::DocumentPropertiesA(nullptr, printer, "alpha", nullptr, nullptr, 0) + 32);
  auto* mode = static_cast<win::DEVMODE*>(win::GlobalLock(given));
  win::DocumentPropertiesA(nullptr, printer, "alpha", mode, nullptr, win::DM_OUT_BUFFER);
  win::ClosePrinter(printer);
  // Letter in place of A4: the private part holds the keywords.
  char* extra = reinterpret_cast<char*>(mode) + mode->dmSize;
  const char keywords[] = "na_letter_8.5x11in\0auto";
  std::memcpy(extra, keywords, sizeof keywords);
  mode->dmDriverExtra = sizeof keywords;
  mode->dmOrientation = win::DMORIENT_LANDSCAPE;
  win::GlobalUnlock(given);

  win::PRINTDLG request = setup_request();
  request.hDevMode = given;
  ASSERT_EQ(run(request, {"Return"}), win::TRUE);
  ASSERT_NE(request.hDevMode, nullptr);
  EXPECT_NE(request.hDevMode, given) << "the given block is replaced";
  const auto* chosen = static_cast<const win::DEVMODE*>(win::GlobalLock(request.hDevMode));
  EXPECT_STREQ(chosen->dmDeviceName, "alpha");
  EXPECT_EQ(chosen->dmOrientation, win::DMORIENT_LANDSCAPE);
  EXPECT_EQ(win::ReadDevModeKeywords(*chosen).media, "na_letter_8.5x11in");
  EXPECT_EQ(win::ReadDevModeKeywords(*chosen).media_source, "auto");
  win::GlobalUnlock(request.hDevMode);
  win::GlobalFree(request.hDevMode);
  win::GlobalFree(request.hDevNames);
}

// The printer list's lines, as the open dialog shows them.
std::vector<std::string> list_lines(Fl_Window& dialog) {
  std::vector<std::string> lines;
  std::vector<Fl_Group*> groups = {&dialog};
  while (!groups.empty()) {
    Fl_Group* group = groups.back();
    groups.pop_back();
    for (int i = 0; i < group->children(); ++i) {
      if (auto* list = dynamic_cast<Fl_Browser*>(group->child(i))) {
        for (int line = 1; line <= list->size(); ++line) lines.push_back(list->text(line));
      } else if (auto* inner = group->child(i)->as_group()) {
        groups.push_back(inner);
      }
    }
  }
  return lines;
}

TEST_F(PrintDialog, ListsEachPrinterWithItsStateAndLocation) {
  win_test::FakePrinterSource source;
  source.add("alpha");
  source.add("beta");
  source.list[0].location = "Raum 1";
  source.list[1].status = "Angehalten";
  source.entry = "beta";
  std::vector<std::string> listed;
  win::PRINTDLG request = setup_request();
  {
    const win_test::LookAtDialog look([&](Fl_Window& dialog) { listed = list_lines(dialog); });
    EXPECT_EQ(run(request, {"Escape"}, look.looked()), win::FALSE);
  }
  ASSERT_EQ(listed.size(), 2u);
  auto in_order = [](const std::string& line, std::vector<std::string> parts) {
    std::size_t at = 0;
    for (const std::string& part : parts) {
      at = line.find(part, at);
      if (at == std::string::npos) return false;
    }
    return true;
  };
  EXPECT_TRUE(in_order(listed[0], {"alpha", "\t", "Bereit", "\t", "Raum 1"})) << listed[0];
  EXPECT_TRUE(in_order(listed[1], {"beta", "\t", "Angehalten", "\t"})) << listed[1];
}

// Every widget of the open dialog, depth first.
std::vector<Fl_Widget*> widgets_of(Fl_Group& group) {
  std::vector<Fl_Widget*> widgets;
  for (int i = 0; i < group.children(); ++i) {
    widgets.push_back(group.child(i));
    if (Fl_Group* inner = group.child(i)->as_group()) {
      const std::vector<Fl_Widget*> below = widgets_of(*inner);
      widgets.insert(widgets.end(), below.begin(), below.end());
    }
  }
  return widgets;
}

// The width of a widget's label as it is drawn, without the "&" of its mnemonic.
int label_width(const Fl_Widget& widget) {
  std::string shown;
  for (const char* c = widget.label(); *c; ++c) {
    if (*c != '&') shown += *c;
  }
  Fl_Box measured(0, 0, 0, 0, shown.c_str());
  measured.labelfont(widget.labelfont());
  measured.labelsize(widget.labelsize());
  int width = 0, height = 0;
  measured.measure_label(width, height);
  return width;
}

TEST_F(PrintDialog, EveryLabelStandsWholeInItsFontAndALongPortIsShortenedInTheMiddle) {
  win_test::FakePrinterSource source;
  const std::string port = "ipp://printers.example.org:631/printers/the-long-name-of-the-printer-on-floor-3";
  source.add("alpha", "Alpha Model", port);
  source.entry = "alpha";
  std::vector<std::string> problems;
  std::string port_shown, port_tip;
  win::PRINTDLG request = setup_request();
  {
    const win_test::LookAtDialog look([&](Fl_Window& dialog) {
      EXPECT_EQ(dialog.labelsize(), 2 * 14) << "fonts at twice their size";
      for (Fl_Widget* widget : widgets_of(dialog)) {
        if (!widget->label() || !*widget->label()) continue;
        const std::string label = widget->label();
        int room = widget->w();
        if (dynamic_cast<Fl_Round_Button*>(widget)) room -= widget->h();  // the button's circle
        // Beside a choice, the label stands left of it inside its frame.
        if (dynamic_cast<Fl_Choice*>(widget)) room = widget->x() - widget->parent()->x();
        if (label_width(*widget) > room)
          problems.push_back(label + ": " + std::to_string(label_width(*widget)) + " > " +
                             std::to_string(room));
        if (widget->tooltip() && port == widget->tooltip()) {
          port_shown = label;
          port_tip = widget->tooltip();
        }
      }
    });
    EXPECT_EQ(run(request, {"Escape"}, look.looked()), win::FALSE);
  }
  EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
  EXPECT_EQ(port_tip, port);
  ASSERT_NE(port_shown.find("\u2026"), std::string::npos) << port_shown;
  EXPECT_TRUE(port_shown.starts_with("ipp://printers.")) << port_shown;
  EXPECT_TRUE(port_shown.ends_with("-floor-3")) << port_shown;
}

TEST_F(PrintDialog, RefusesWhatItCannotShow) {
  win_test::FakePrinterSource source;
  source.entry = "beta,M,P";
  hook_calls.clear();
  win::PRINTDLG request = setup_request();
  EXPECT_EQ(win::PrintDlgA(&request), win::FALSE) << "no printer installed";
  source.add("beta");
  request.lStructSize = sizeof(win::PRINTDLG);
  EXPECT_EQ(win::PrintDlgA(&request), win::FALSE) << "a request of another size";
  request = setup_request();
  request.Flags = win::PD_ENABLESETUPHOOK;
  EXPECT_EQ(win::PrintDlgA(&request), win::FALSE) << "the print form";
  EXPECT_TRUE(hook_calls.empty()) << "no dialog was built";
  EXPECT_EQ(win::IsWindowEnabled(owner), win::TRUE);
}

}  // namespace
