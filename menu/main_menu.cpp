// The menu: drawn whole on every pass, one key read, one action; Esc ends the program.
#include "menu/main_menu.h"

#include "console/files.h"
#include "console/keyboard.h"
#include "console/line_input.h"
#include "console/program.h"
#include "console/run_command.h"
#include "console/screen.h"
#include "console/text.h"
#include "menu/build_print_job.h"
#include "menu/menu_state.h"

namespace menu {

using console::kKeep;
using console::Text;

namespace {

// The texts whose width the layout depends on.
constexpr auto kTitle =
    "           Verlino - Demo für ZANOPRESS  -  vom Verlino-Projekt, 2026         "_cp437;
constexpr auto kWebLine =
    "    https://www.example.org   -   Verlino: Verzeichnisse drucken leicht gemacht "_cp437;
constexpr auto kHeading = "            Inhaltsverzeichnis des aktuellen Pfades ausdrucken"_cp437;
constexpr auto kRule = "        ──────────────────────────────────────────────────────────-"_cp437;
constexpr auto kPathLabel = "   Aktueller Pfad =  "_cp437;
constexpr auto kChoose = "   Wähle die gewünschte Funktion (1), (2), (3), (Eingabe) oder (Esc)"_cp437;
constexpr auto kDoubleRule =
    "════════════════════════════════════════════════════════════════════════════════"_cp437;
constexpr auto kHelpF1 = "        (F1) - Anleitung zu Zanopress anzeigen (Druckvorschschau)"_cp437;
constexpr auto kHelpF2 = "        (F2) - Anleitung zu Zanopress ausdrucken (Datei ANLEIT.TXT)"_cp437;
constexpr auto kPathPrompt = "   Gib den neuen aktuellen Pfad ein"_cp437;
constexpr auto kFarewellVisit = "Besuchen Sie uns im Internet: https://www.example.org"_cp437;
constexpr auto kFarewellSlogan = "=-=-=-=  Verlino - Ordnung auf jedem Blatt  =-=-=-="_cp437;

static_assert(kTitle.view().size() == 78, "the title leaves columns 79 and 80 in the screen's colours");
static_assert(kWebLine.view().size() == 80, "the web line fills row 25 without scrolling");
static_assert(kHeading.view().size() == 62);
static_assert(kRule.view().size() == 67);
static_assert(kPathLabel.view().size() == 21, "the path starts in column 22");
static_assert(kChoose.view().size() == 68);
static_assert(kDoubleRule.view().size() == 80, "the rule fills row 19, so its line end advances one row");
static_assert(kHelpF1.view().size() == 65);
static_assert(kHelpF2.view().size() == 67, "the cursor waits in column 68 of row 23");
static_assert(kPathPrompt.view().size() == 35,
              "the prompt does not fit behind column 68, so it starts a row");
static_assert(kFarewellVisit.view().size() == 53);
static_assert(kFarewellSlogan.view().size() == 51);

// The grey menu screen with its red title and web line.
constexpr int kBlack = 0, kBlue = 1, kRed = 4, kGrey = 7, kYellow = 14, kWhite = 15;

void draw_menu() {
  console::screen_set_colours(kBlack, kGrey);
  console::screen_set_size(80, 25);
  console::screen_clear();

  console::screen_set_colours(kWhite, kRed);
  console::screen_print_line(Text{kTitle});
  // Row 25 lies below the scrolling rows: printed without a line end, nothing scrolls.
  console::screen_locate(25);
  console::screen_print(Text{kWebLine});
  console::screen_locate(2);
  console::screen_set_colours(kBlack, kGrey);
  console::screen_print_line(Text{});

  console::screen_print_line(Text{kHeading});
  console::screen_print_line(Text{kRule});
  console::screen_print_line(Text{});
  console::screen_print(Text{kPathLabel});

  console::screen_set_colours(kYellow, kBlue);
  console::screen_print_line(
      console::text_concat(console::text_concat(Text{" "_cp437}, listing_path), Text{" "_cp437}));

  console::screen_set_colours(kBlack, kGrey);
  console::screen_print_line(Text{});
  console::screen_print_line(Text{"        (1)       = Pfad ändern"_cp437});
  console::screen_print_line(
      Text{"        (2)       = Drucker einrichten        ===> Programm MUtari.exe"_cp437});
  console::screen_print_line(
      Text{"        (3)       = Druckvorschau             ===> Programm ZANview.exe"_cp437});
  console::screen_print_line(
      Text{"        (Eingabe) = Start Drucken             ===> Programm ZANprint.exe"_cp437});
  console::screen_print_line(Text{"        (Esc)     = Programm beenden"_cp437});
  console::screen_print_line(Text{});
  console::screen_print_line(Text{kChoose});

  console::screen_locate(19);
  console::screen_print_line(Text{kDoubleRule});
  console::screen_print_line(Text{});
  console::screen_print_line(Text{"   Hilfe:"_cp437});
  console::screen_print_line(Text{kHelpF1});
  console::screen_print(Text{kHelpF2});
}

void change_listing_path() {
  // The cursor stands in column 68, so the prompt moves to the start of row 17.
  console::screen_locate(16);
  console::screen_print_line(Text{kPathPrompt});
  console::screen_set_colours(kYellow, kBlue);
  // From the first path input on the cursor stays visible.
  console::screen_locate(kKeep, 22, 1);
  console::text_assign(console::key_read_line(Text{}), listing_path);
  console::screen_set_colours(kBlack, kGrey);
  build_print_job();
}

[[noreturn]] void say_farewell() {
  console::screen_set_colours(kWhite, kBlack);
  console::screen_clear();
  console::screen_locate(8, 8);
  console::screen_print_line(Text{kFarewellVisit});
  console::screen_locate(10, 8);
  console::screen_print_line(Text{kFarewellSlogan});
  console::screen_locate(14, 32);
  console::screen_print_line(Text{"..... und Tschüß"_cp437});
  // One second, or less when a key comes; that key is left for whoever reads next.
  console::key_wait(1);
  if (job_files_built != 0) {
    console::file_delete(Text{"text1.tmp"_cp437});
    console::file_delete(Text{"text2.tmp"_cp437});
    console::file_delete(Text{"text3.tmp"_cp437});
  }
  console::program_end();
}

bool key_is(const Text& key, const Text& wanted) {
  return console::text_equal(key, wanted) != console::kFalse;
}

// The text of an extended key: code 0, then its scan code.
Text extended_key(int scan_code) {
  return console::text_concat(console::text_from_code(0), console::text_from_code(scan_code));
}

}  // namespace

void main_menu() {
  console::text_assign(Text{"C:\\"_cp437}, listing_path);
  build_print_job();

  const Text no_key;
  Text menu_key;
  for (;;) {
    draw_menu();
    do {
      console::text_assign(console::key_poll(), menu_key);
    } while (key_is(menu_key, no_key));

    if (key_is(menu_key, Text{"1"_cp437})) {
      change_listing_path();
    } else if (key_is(menu_key, Text{"2"_cp437})) {
      console::run_command(Text{"mutari.exe"_cp437});
    } else if (key_is(menu_key, Text{"3"_cp437})) {
      console::run_command(Text{"zanview.exe text3.tmp"_cp437});
    } else if (key_is(menu_key, console::text_from_code(console::key_code::kEnter))) {
      console::run_command(Text{"zanprint.exe text3.tmp"_cp437});
    } else if (key_is(menu_key, console::text_from_code(console::key_code::kEsc))) {
      say_farewell();
    } else if (key_is(menu_key, extended_key(console::scan_code::kF1))) {
      console::run_command(Text{"zanview.exe anleit.txt"_cp437});
    } else if (key_is(menu_key, extended_key(console::scan_code::kF2))) {
      console::run_command(Text{"zanprint.exe anleit.txt"_cp437});
    }
  }
}

}  // namespace menu
