// verlino: the directory-listing print demo, a text-mode menu on the terminal.
#include <string_view>

#include "console/job_folder.h"
#include "console/program.h"
#include "menu/main_menu.h"
#include "platform/about/about.h"

namespace {

constexpr std::string_view kSummary = "verlino – Inhaltsverzeichnisse drucken mit dem Drucksystem Zanopress";
constexpr std::string_view kUsage =
    "Aufruf: verlino\n"
    "        verlino --help | --version\n"
    "\n"
    "Ein Menü im Textmodus (80 × 25 Zeichen): es druckt das Inhaltsverzeichnis eines\n"
    "Pfades über das Drucksystem Zanopress aus. Ein Pfad ohne Wurzel gilt im aktuellen\n"
    "Ordner. Den Druckauftrag text3.tmp (mit text1.tmp und text2.tmp) legt verlino in\n"
    "einem eigenen Ordner unter $XDG_RUNTIME_DIR, $TMPDIR oder /tmp an, der bei jedem Ende\n"
    "verschwindet; ein PDF ohne Drucker kommt in den aktuellen Ordner (sonst nach $HOME).\n"
    "Die Befehle führt sein eigener Befehlsinterpreter command.com aus; zanview, zanprint\n"
    "und mutari findet er auf dem PATH.\n"
    "\n"
    "Exit-Code 0 nach dem Beenden mit Esc, 1 nach einem Laufzeitfehler oder Abbruch.\n"
    "\n"
    "Tasten: 1 Pfad ändern, 2 Drucker einrichten (mutari), 3 Druckvorschau (zanview),\n"
    "Eingabe drucken (zanprint), F1/F2 Anleitung anzeigen/drucken, Esc beenden.\n"
    "\n"
    "Einstellungen: COMSPEC, VERLINO_DRIVE_X, VERLINO_ESC_DELAY_MS, VERLINO_JOB_DIR.\n";

}  // namespace

int main(int argc, char** argv) {
  // Other arguments are ignored, as they always were.
  if (about::answered(argc, argv, "verlino", kSummary, kUsage)) return 0;
  if (!console::program_use_job_folder()) return 1;
  return console::program_start(menu::main_menu);
}
