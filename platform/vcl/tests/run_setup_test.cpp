// RunSetup in this process, on an Xvfb of its own, with made-up printers; xdotool plays the
// user from a second thread while the dialog's loop runs here.
#include <FL/Fl.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/vcl/application.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/printers.h"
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

// What the program looked like while the dialog was open.
struct WhileOpen {
  bool seen = false;
  win::BOOL application_enabled = win::TRUE;
  bool application_active = true;
  Fl_Boxtype ok_box = FL_NO_BOX;
  int x = 0, y = 0, width = 0, height = 0;
};
WhileOpen while_open;

void look_at_dialog(Fl_Window& dialog) {
  while_open.seen = true;
  while_open.application_enabled = win::IsWindowEnabled(vcl::Application->Handle());
  while_open.application_active = win::GetActiveWindow() == vcl::Application->Handle();
  for (int i = 0; i < dialog.children(); ++i) {
    if (auto* ok = dynamic_cast<Fl_Return_Button*>(dialog.child(i))) while_open.ok_box = ok->box();
  }
  while_open.x = dialog.x();
  while_open.y = dialog.y();
  while_open.width = dialog.w();
  while_open.height = dialog.h();
}

struct Current {
  std::string device, driver, port;
  win::HGLOBAL settings = nullptr;
};

Current current_printer() {
  Current current;
  vcl::Printer().GetPrinter(current.device, current.driver, current.port, current.settings);
  return current;
}

class RunSetup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb = std::make_unique<test_support::Xvfb>(1024, 768);
    setenv("DISPLAY", xvfb->display().c_str(), 1);
    // The start asks the printer source in use: a made-up one, not the host's print server.
    win_test::FakePrinterSource at_start;
    vcl::StartProgram();
  }
  static void TearDownTestSuite() {
    vcl::FreePrinter();
    vcl::FreeUnownedComponents();
    win::CloseDisplay();
    xvfb.reset();
  }
  void SetUp() override {
    vcl::FreePrinter();
    source.add("alpha");
    source.add("beta");
    source.add("gamma");
    source.entry = "beta,Fake Model,file:///dev/null/beta";
  }

  // Runs RunSetup while the keys are pressed in the dialog.
  void run(vcl::TPrinterSetupDialog& dialog, std::vector<std::string> keys) {
    while_open = WhileOpen{};
    win_test::LookAtDialog look(look_at_dialog);
    win_test::DialogWatchdog watchdog;
    win_test::KeysInWindow user(*xvfb, "Druckeinrichtung", std::move(keys), look.looked());
    try {
      dialog.RunSetup();
    } catch (...) {
      user.finish();
      throw;
    }
    const bool appeared = user.finish();
    EXPECT_TRUE(appeared) << "the dialog did not appear";
    EXPECT_TRUE(user.looked()) << "the dialog was never modal and mapped while it was open";
  }

  win_test::FakePrinterSource source;
};

TEST_F(RunSetup, AConfirmedChoiceBecomesTheCurrentPrinterACancelledOneDoesNot) {
  struct Case {
    std::vector<std::string> keys;
    std::string device;
  };
  const Case cases[] = {{{"Return"}, "beta"}, {{"Down", "Return"}, "gamma"}, {{"Up", "Escape"}, "beta"}};
  for (const Case& c : cases) {
    vcl::FreePrinter();
    vcl::TPrinterSetupDialog dialog(nullptr);
    run(dialog, c.keys);
    const Current current = current_printer();
    EXPECT_EQ(current.device, c.device) << c.keys.front();
    EXPECT_EQ(current.port, "file:///dev/null/" + c.device) << c.keys.front();
    EXPECT_NE(current.settings, nullptr) << c.keys.front();
  }
}

TEST_F(RunSetup, TheDialogIsCentredAcrossAndATaskModalWindowIn3DWhenCtl3DIsOn) {
  for (const bool ctl3d : {true, false}) {
    vcl::FreePrinter();
    vcl::TPrinterSetupDialog dialog(nullptr);
    EXPECT_TRUE(dialog.Ctl3D);
    EXPECT_EQ(dialog.HelpContext, 0);
    dialog.Ctl3D = ctl3d;
    const win::HWND active_before = win::GetActiveWindow();
    run(dialog, {"Escape"});
    ASSERT_TRUE(while_open.seen);
    EXPECT_EQ(while_open.ok_box, ctl3d ? FL_UP_BOX : FL_BORDER_BOX) << ctl3d;
    EXPECT_EQ(while_open.application_enabled, win::FALSE);
    EXPECT_FALSE(while_open.application_active);
    EXPECT_EQ(while_open.x, (1024 - while_open.width) / 2);
    EXPECT_EQ(while_open.y, (768 - while_open.height) / 3);
    EXPECT_EQ(win::IsWindowEnabled(vcl::Application->Handle()), win::TRUE);
    EXPECT_EQ(win::GetActiveWindow(), active_before);
  }
}

TEST_F(RunSetup, ASecondRunStartsOnTheCurrentPrinterWithItsSettings) {
  vcl::TPrinterSetupDialog dialog(nullptr);
  run(dialog, {"Down", "Return"});
  ASSERT_EQ(current_printer().device, "gamma");
  run(dialog, {"Return"});
  const Current current = current_printer();
  EXPECT_EQ(current.device, "gamma");
  ASSERT_NE(current.settings, nullptr);
  const auto* mode = static_cast<const win::DEVMODE*>(win::GlobalLock(current.settings));
  EXPECT_EQ(win::ReadDevModeKeywords(*mode).media_source, "manual");
  win::GlobalUnlock(current.settings);
}

TEST_F(RunSetup, TheDebugLineShowsTheServersNamesAsNamesAreShown) {
  // A hostile server's names: a title for the terminal, a clear screen, a line end; an umlaut
  // as the system shows it, in CP437.
  source.add("b\x1b]0;owned\x07\xc3\xbcro", "Model\x1b[2J", "file:///x\r\ny");
  source.entry = source.list.back().device;
  vcl::TPrinterSetupDialog dialog(nullptr);
  run(dialog, {"Return"});
  EXPECT_EQ(vcl::PrinterReport(),
            "printer: device=b?]0;owned?\x81ro driver=Model?[2J port=file:///x??y media=iso_a4_210x297mm "
            "source=manual orientation=portrait");
  vcl::FreePrinter();
  EXPECT_EQ(vcl::PrinterReport(), "printer: none");
}

// Fails with exhausted memory when the dialog lists the printers, after the printer object
// has taken its list.
class FailingSource : public win_test::FakePrinterSource {
 public:
  std::vector<win::InstalledPrinter> printers() override {
    if (++calls > 1) throw std::bad_alloc();
    return list;
  }
  int calls = 0;
};

TEST_F(RunSetup, AfterAFailureTheWindowsAreEnabledAndActiveAgain) {
  FailingSource failing;
  failing.add("beta");
  failing.entry = "beta";
  vcl::TPrinterSetupDialog dialog(nullptr);
  const win::HWND active_before = win::GetActiveWindow();
  EXPECT_THROW(dialog.RunSetup(), std::bad_alloc);
  EXPECT_EQ(failing.calls, 2);
  EXPECT_EQ(win::IsWindowEnabled(vcl::Application->Handle()), win::TRUE);
  EXPECT_EQ(win::GetActiveWindow(), active_before);
  EXPECT_EQ(current_printer().device, "beta");
}

TEST_F(RunSetup, ADefaultPrinterWithoutSettingsStillGetsTheDialog) {
  source.paper.clear();
  vcl::TPrinterSetupDialog dialog(nullptr);
  run(dialog, {"Escape"});
  EXPECT_TRUE(while_open.seen);
  const Current current = current_printer();
  EXPECT_EQ(current.device, "beta");
  EXPECT_EQ(current.settings, nullptr);
}

}  // namespace
