// mutari as a user meets it: a real window on an Xvfb of its own, printers from a private
// CUPS server, keys from xdotool, the exit code and standard error read back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/pty/pty_terminal.h"
#include "tests/support/fake_print_server.h"
#include "tests/support/private_cups.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using test_support::PrivateCups;
using test_support::RunningProgram;
using test_support::Xvfb;

const char* const kDialog = "Druckeinrichtung";
const char* const kErrorBox = "Anwendungsfehler";

// mutari with an environment of the test's making: DISPLAY, the CUPS and printer settings,
// HOME and MUTARI_DEBUG come only from `set` (NAME=VALUE).
test_support::Program mutari(const std::vector<std::string>& set) {
  return {.argv = {MUTARI_PATH},
          .env = set,
          .unset_env = {"DISPLAY", "LPDEST", "PRINTER", "HOME", "MUTARI_DEBUG", "CUPS_*"},
          .timeout = std::chrono::seconds(20)};
}

// The toolkit's preferences file for the whole system, which a program run by the superuser
// could write: whether it is there, and when it was last written.
std::string system_preferences_state() {
  std::error_code failed;
  const auto written = fs::last_write_time("/etc/fltk/fltk.org/fltk.prefs", failed);
  return failed ? "absent" : std::to_string(written.time_since_epoch().count());
}

std::set<std::string> files_under(const std::string& dir) {
  std::set<std::string> files;
  if (fs::exists(dir)) {
    for (const auto& entry : fs::recursive_directory_iterator(dir)) files.insert(entry.path().string());
  }
  return files;
}

// The device that the printer object holds at the end, from the debug line.
std::string device_in(const std::string& error_output) {
  const auto at = error_output.find("printer: device=");
  if (at == std::string::npos) return "";
  const auto start = at + std::string("printer: device=").size();
  return error_output.substr(start, error_output.find(' ', start) - start);
}

class Mutari : public ::testing::Test {
 protected:
  std::vector<std::string> env_for(const Xvfb& xvfb, const PrivateCups& cups) const {
    std::vector<std::string> env = cups.env();
    env.push_back(xvfb.env());
    env.push_back("MUTARI_DEBUG=1");
    return env;
  }
  std::string home(const PrivateCups& cups) const { return cups.dir() + "/home"; }

  test_support::TempFolder temp;
};

TEST_F(Mutari, DialogStandsCentredAcrossStartsOnTheDefaultAndHandsTheChoiceToThePrinterObject) {
  Xvfb xvfb(1024, 768);
  PrivateCups cups;
  cups.add_queue({"add-printer", "alpha", "--description", "Erster", "--media", "Letter"});
  cups.add_printer("beta", true, "Zweiter");
  const std::set<std::string> home_before = files_under(home(cups));
  const std::string preferences_before = system_preferences_state();

  // Up from the default reaches alpha: both are listed, beta below alpha, the start on beta.
  // alpha's paper is asked only then, of the server that the start's questions let go of.
  {
    RunningProgram run(mutari(env_for(xvfb, cups)));
    const std::string dialog = xvfb.wait_for_window(kDialog);
    ASSERT_FALSE(dialog.empty()) << run.error_so_far();
    const Xvfb::Geometry at = xvfb.geometry(dialog);
    EXPECT_EQ(at.x, (1024 - at.width) / 2);
    EXPECT_EQ(at.y, (768 - at.height) / 3);
    // The application window that owns the dialog has no size and is never seen.
    EXPECT_FALSE(xvfb.has_window("mutari"));
    xvfb.key(dialog, "Up");
    xvfb.key(dialog, "Return");
    EXPECT_EQ(run.wait().exit_code, 0);
    EXPECT_EQ(device_in(run.error_so_far()), "alpha") << run.error_so_far();
    EXPECT_NE(run.error_so_far().find("media=na_letter_8.5x11in"), std::string::npos) << run.error_so_far();
  }
  // The next run starts on the default again.
  {
    RunningProgram run(mutari(env_for(xvfb, cups)));
    const std::string dialog = xvfb.wait_for_window(kDialog);
    ASSERT_FALSE(dialog.empty()) << run.error_so_far();
    xvfb.key(dialog, "Return");
    EXPECT_EQ(run.wait().exit_code, 0);
    EXPECT_EQ(device_in(run.error_so_far()), "beta") << run.error_so_far();
    EXPECT_NE(run.error_so_far().find("media=iso_a4_210x297mm"), std::string::npos) << run.error_so_far();
  }
  EXPECT_EQ(files_under(home(cups)), home_before) << "nothing is written under HOME";
  EXPECT_EQ(system_preferences_state(), preferences_before) << "nothing is written under /etc";
  std::string out;
  EXPECT_EQ(cups.run({"lpstat", "-d"}, &out), 0);
  EXPECT_NE(out.find("beta"), std::string::npos) << "the default stays: " << out;
}

TEST_F(Mutari, EscapeAndClosingCancelWithExitCodeZero) {
  Xvfb xvfb(1024, 768);
  PrivateCups cups;
  cups.add_printer("alpha");
  cups.add_printer("beta", true);
  enum class End { escape, close };
  for (const End end : {End::escape, End::close}) {
    RunningProgram run(mutari(env_for(xvfb, cups)));
    const std::string dialog = xvfb.wait_for_window(kDialog);
    ASSERT_FALSE(dialog.empty()) << run.error_so_far();
    xvfb.key(dialog, "Up");  // chosen, then thrown away
    if (end == End::escape) {
      xvfb.key(dialog, "Escape");
    } else {
      xvfb.request_close(dialog);
    }
    EXPECT_EQ(run.wait().exit_code, 0) << static_cast<int>(end);
    EXPECT_EQ(device_in(run.error_so_far()), "beta") << run.error_so_far();
  }
}

TEST_F(Mutari, UnderAWindowManagerTheDialogWithItsFrameStandsWhereItsPlacementPutsIt) {
  Xvfb xvfb(1024, 768);
  xvfb.start_window_manager();
  PrivateCups cups;
  cups.add_printer("alpha", true);
  RunningProgram run(mutari(env_for(xvfb, cups)));
  const std::string dialog = xvfb.wait_for_window(kDialog);
  ASSERT_FALSE(dialog.empty()) << run.error_so_far();
  const Xvfb::Geometry inner = xvfb.geometry(dialog);
  const Xvfb::Geometry outer = xvfb.outer_geometry(dialog);
  ASSERT_GT(outer.height, inner.height) << "no frame around the dialog";
  EXPECT_EQ(outer.x, (1024 - outer.width) / 2) << outer.width;
  EXPECT_EQ(outer.y, (768 - outer.height) / 3) << outer.height;
  // Known as a dialog, placed by the program, of one size: the manager offers no maximise.
  EXPECT_EQ(xvfb.property(dialog, "_NET_WM_WINDOW_TYPE"),
            "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG");
  const std::string hints = xvfb.run("xprop -id " + dialog + " WM_NORMAL_HINTS");
  EXPECT_NE(hints.find("program specified location"), std::string::npos) << hints;
  EXPECT_EQ(hints.find("user specified location"), std::string::npos) << hints;
  const std::string actions = xvfb.property(dialog, "_NET_WM_ALLOWED_ACTIONS");
  EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << actions;
  EXPECT_EQ(actions.find("MAXIMIZE"), std::string::npos) << actions;
  EXPECT_EQ(xvfb.property(dialog, "WM_CLASS"), "WM_CLASS(STRING) = \"mutari\", \"Mutari\"");
  EXPECT_EQ(xvfb.property(dialog, "_NET_WM_NAME"), "_NET_WM_NAME(UTF8_STRING) = \"Druckeinrichtung\"");
  // No sliver of the application window anywhere.
  EXPECT_FALSE(xvfb.has_window("mutari"));
  xvfb.key(dialog, "Return");
  EXPECT_EQ(run.wait().exit_code, 0);
  EXPECT_EQ(device_in(run.error_so_far()), "alpha") << run.error_so_far();
}

TEST_F(Mutari, ADialogThreePixelsWiderThanTheScreenStandsAtMinusOne) {
  // The dialog's width, from a screen where it fits.
  int width = 0;
  {
    Xvfb wide(1024, 768);
    PrivateCups cups;
    cups.add_printer("alpha", true);
    RunningProgram run(mutari(env_for(wide, cups)));
    const std::string dialog = wide.wait_for_window(kDialog);
    ASSERT_FALSE(dialog.empty()) << run.error_so_far();
    width = wide.geometry(dialog).width;
    wide.key(dialog, "Escape");
    EXPECT_EQ(run.wait().exit_code, 0);
  }
  Xvfb xvfb(width - 3, 600);
  PrivateCups cups;
  cups.add_printer("alpha", true);
  RunningProgram run(mutari(env_for(xvfb, cups)));
  const std::string dialog = xvfb.wait_for_window(kDialog);
  ASSERT_FALSE(dialog.empty()) << run.error_so_far();
  const Xvfb::Geometry at = xvfb.geometry(dialog);
  ASSERT_EQ(at.width, width);
  EXPECT_EQ(at.x, -1);
  EXPECT_EQ(at.y, (600 - at.height) / 3);
  xvfb.key(dialog, "Return");
  EXPECT_EQ(run.wait().exit_code, 0);
}

TEST_F(Mutari, TheDialogAndItsFontsScaleWithTheDesktopsResolutionAndStandWhereItsPlacementPutsIt) {
  struct Case {
    const char* what;
    int screen_dpi;        // 0: Xvfb's own, 100
    const char* font_dpi;  // Xft.dpi, or nullptr for none
    double scale;
  };
  const Case cases[] = {
      {"an ordinary screen", 0, nullptr, 1},
      {"192 dpi, and the desktop's fonts at 192", 192, "192", 2},
      {"the desktop's fonts at 192 on an ordinary screen", 0, "192", 2},
      {"a screen of 192 dpi alone", 192, nullptr, 2},
      {"the desktop's fonts at 96 on a screen of 192 dpi", 192, "96", 1},
  };
  Xvfb::Geometry ordinary{};
  for (const Case& c : cases) {
    Xvfb xvfb(2048, 1536, c.screen_dpi);
    if (c.font_dpi) xvfb.set_resources(std::string("Xft.dpi:\t") + c.font_dpi + "\n");
    PrivateCups cups;
    cups.add_printer("alpha", true);
    RunningProgram run(mutari(env_for(xvfb, cups)));
    const std::string dialog = xvfb.wait_for_window(kDialog);
    ASSERT_FALSE(dialog.empty()) << c.what << run.error_so_far();
    const Xvfb::Geometry at = xvfb.geometry(dialog);
    if (ordinary.width == 0) ordinary = at;
    // Laid out anew in fonts of the scaled size: about, not exactly, the scaled size.
    EXPECT_GE(at.width, 0.9 * c.scale * ordinary.width) << c.what << " " << at.width;
    EXPECT_LE(at.width, 1.1 * c.scale * ordinary.width) << c.what << " " << at.width;
    EXPECT_GE(at.height, 0.9 * c.scale * ordinary.height) << c.what << " " << at.height;
    EXPECT_LE(at.height, 1.1 * c.scale * ordinary.height) << c.what << " " << at.height;
    EXPECT_EQ(at.x, (2048 - at.width) / 2) << c.what;
    EXPECT_EQ(at.y, (1536 - at.height) / 3) << c.what;
    xvfb.key(dialog, "Return");
    EXPECT_EQ(run.wait().exit_code, 0) << c.what;
  }
}

TEST_F(Mutari, TheErrorBoxScalesAsTheDialogDoes) {
  std::vector<Xvfb::Geometry> boxes;
  for (const int dpi : {96, 192}) {
    Xvfb xvfb(2048, 1536, dpi);
    xvfb.set_resources("Xft.dpi: " + std::to_string(dpi) + "\n");
    PrivateCups cups;  // no printer: no default
    RunningProgram run(mutari(env_for(xvfb, cups)));
    const std::string box = xvfb.wait_for_window(kErrorBox);
    ASSERT_FALSE(box.empty()) << dpi << run.error_so_far();
    boxes.push_back(xvfb.geometry(box));
    xvfb.key(box, "Return");
    EXPECT_EQ(run.wait().exit_code, 1) << dpi;
  }
  EXPECT_GE(boxes[1].width, 1.8 * boxes[0].width) << boxes[0].width << " " << boxes[1].width;
  EXPECT_GE(boxes[1].height, 1.8 * boxes[0].height) << boxes[0].height << " " << boxes[1].height;
}

TEST_F(Mutari, TheKeysWorkAsInTheDesktopsDialogs) {
  Xvfb xvfb(1024, 768);
  PrivateCups cups;
  cups.add_printer("alpha");
  cups.add_printer("beta", true);
  struct Case {
    std::vector<std::string> keys;  // on the dialog as it opens, the focus on the printer list
    std::string device;
    std::string orientation;
  };
  const Case cases[] = {
      // Tab reaches OK, Abbrechen, then the chosen orientation; the arrows choose within it.
      {{"Tab", "Tab", "Tab", "Down", "Return"}, "beta", "landscape"},
      {{"Tab", "Tab", "Tab", "Down", "Down", "Return"}, "beta", "portrait"},
      {{"Tab", "Tab", "Tab", "Up", "Return"}, "beta", "landscape"},
      // The underlined letters, with Alt and, where the focus takes no letters, without.
      {{"alt+q", "Return"}, "beta", "landscape"},
      {{"q", "Return"}, "beta", "landscape"},
      {{"alt+q", "alt+h", "Return"}, "beta", "portrait"},
      {{"alt+r", "Down", "Return"}, "beta", "landscape"},
      {{"Tab", "alt+d", "Up", "Return"}, "alpha", "portrait"},
      {{"Up", "alt+o"}, "alpha", "portrait"},
      {{"Up", "alt+q", "alt+a"}, "beta", "portrait"},
      // Ctrl with a letter is no mnemonic.
      {{"ctrl+q", "Return"}, "beta", "portrait"},
  };
  for (const Case& c : cases) {
    std::string keys;
    for (const std::string& key : c.keys) keys += key + " ";
    RunningProgram run(mutari(env_for(xvfb, cups)));
    const std::string dialog = xvfb.wait_for_window(kDialog);
    ASSERT_FALSE(dialog.empty()) << keys << run.error_so_far();
    for (const std::string& key : c.keys) xvfb.key(dialog, key);
    EXPECT_EQ(run.wait().exit_code, 0) << keys;
    const std::string report = run.error_so_far();
    EXPECT_EQ(device_in(report), c.device) << keys << report;
    EXPECT_NE(report.find("orientation=" + c.orientation), std::string::npos) << keys << report;
  }
}

TEST_F(Mutari, WithoutADefaultPrinterTheErrorBoxStandsInsteadOfTheDialog) {
  Xvfb xvfb(1024, 768);
  enum class Close { ok, escape, window };
  struct Case {
    const char* what;
    bool printer;  // the server holds a printer, but no default
    bool server;
    Close close;
  };
  const Case cases[] = {
      {"a server without a default", true, true, Close::ok},
      {"a server without printers", false, true, Close::escape},
      {"no server at all", false, false, Close::window},
  };
  for (const Case& c : cases) {
    PrivateCups cups;
    if (c.printer) cups.add_printer("alpha");
    std::vector<std::string> env = env_for(xvfb, cups);
    if (!c.server) {
      for (std::string& entry : env) {
        if (entry.starts_with("CUPS_SERVER=")) entry = "CUPS_SERVER=" + (temp / "no-such.sock").string();
      }
    }
    const std::set<std::string> home_before = files_under(home(cups));
    RunningProgram run(mutari(env));
    const std::string box = xvfb.wait_for_window(kErrorBox);
    ASSERT_FALSE(box.empty()) << c.what << run.error_so_far();
    EXPECT_EQ(xvfb.property(box, "WM_NAME"), "WM_NAME(STRING) = \"Anwendungsfehler\"") << c.what;
    EXPECT_FALSE(xvfb.has_window(kDialog)) << c.what;
    if (c.close == Close::window) {
      xvfb.request_close(box);
    } else {
      xvfb.key(box, c.close == Close::ok ? "Return" : "Escape");
    }
    EXPECT_EQ(run.wait().exit_code, 1) << c.what;
    EXPECT_NE(run.error_so_far().find("printer: none"), std::string::npos) << c.what << run.error_so_far();
    EXPECT_EQ(files_under(home(cups)), home_before) << c.what;
  }
}

// libcups is loaded as the dialog's first questions are asked: a system where it cannot be
// loaded ends mutari with the reason, as the loader would have, and no window stands.
TEST_F(Mutari, ALibcupsThatCannotBeLoadedEndsItWithTheReason) {
  Xvfb xvfb(1024, 768);
  PrivateCups cups;
  cups.add_printer("alpha", true);
  fs::create_directory(temp / "lib");
  std::ofstream(temp / "lib" / "libcups.so.2") << "keine Bibliothek\n";
  std::vector<std::string> env = env_for(xvfb, cups);
  env.push_back("LD_LIBRARY_PATH=" + (temp / "lib").string());
  RunningProgram run(mutari(env));
  EXPECT_EQ(run.wait().exit_code, 127);
  EXPECT_TRUE(run.error_so_far().starts_with("mutari: " + (temp / "lib" / "libcups.so.2").string()))
      << run.error_so_far();
  EXPECT_FALSE(xvfb.has_window(kDialog));
}

TEST_F(Mutari, OnATerminalTheNoDisplayLineStaysUntilAKey) {
  PrivateCups cups;
  cups.add_printer("alpha", true);
  pty_test::Terminal t({MUTARI_PATH}, {.env = cups.env(), .unset_env = {"DISPLAY"}});
  ASSERT_TRUE(t.wait_for_text(1, "mutari: Keine grafische Anzeige verfügbar (DISPLAY ist nicht gesetzt)."))
      << t.dump();
  ASSERT_TRUE(t.wait_for_text(2, "Weiter mit beliebiger Taste")) << t.dump();
  // Only a key ends it: half a second on, it still waits.
  EXPECT_FALSE(t.wait_until([&] { return !t.running(); }, std::chrono::milliseconds(500))) << t.dump();
  t.send("x");
  EXPECT_EQ(t.wait_exit(), 1) << t.dump();
  EXPECT_EQ(t.row_text(1).find("mutari: Keine"), 0u) << "the line stays\n" << t.dump();
}

TEST_F(Mutari, OnATerminalAWaitOnTheServerIsShownUntilItEnds) {
  Xvfb xvfb(1024, 768);
  const std::string socket = (temp / "fake.sock").string();
  test_support::FakePrintServer server(socket, test_support::FakePrintServer::Manner::trickle);
  pty_test::Terminal t({MUTARI_PATH},
                       {.env = {xvfb.env(), "CUPS_SERVER=" + socket, "HOME=" + temp.path().string(),
                                "CUPS_SERVERROOT=" + temp.path().string(), "ZANOPRESS_TIMEOUT=2"},
                        .unset_env = {"LPDEST", "PRINTER"}});
  ASSERT_TRUE(t.wait_for_text(1, "Warte auf Druckserver ...")) << t.dump();
  // The server never gives a whole answer: no printers, and the error box says so.
  const std::string box = xvfb.wait_for_window(kErrorBox);
  ASSERT_FALSE(box.empty()) << t.dump();
  EXPECT_TRUE(t.wait_until([&] { return t.row_text(1).find("Warte") == std::string::npos; }))
      << "the wait line stays\n"
      << t.dump();
  xvfb.request_close(box);
  EXPECT_EQ(t.wait_exit(), 1) << t.dump();
}

TEST_F(Mutari, WithoutADisplayItSaysSoAndEndsWithOne) {
  PrivateCups cups;
  cups.add_printer("alpha", true);
  struct Case {
    const char* display;  // nullptr: unset
    std::string message;
  };
  const Case cases[] = {
      {nullptr, "mutari: Keine grafische Anzeige verfügbar (DISPLAY ist nicht gesetzt).\n"},
      {":4711", "mutari: Keine grafische Anzeige verfügbar (\":4711\" lässt sich nicht öffnen).\n"},
  };
  const std::set<std::string> home_before = files_under(home(cups));
  for (const Case& c : cases) {
    std::vector<std::string> env = cups.env();
    if (c.display) env.push_back(std::string("DISPLAY=") + c.display);
    RunningProgram run(mutari(env));
    EXPECT_EQ(run.wait().exit_code, 1);
    EXPECT_EQ(run.error_so_far(), c.message);
    EXPECT_EQ(files_under(home(cups)), home_before);
  }
}

}  // namespace
