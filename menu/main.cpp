// verlino: the directory-listing print demo, a text-mode menu on the terminal.
#include <string_view>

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
    "Pfades über das Drucksystem Zanopress aus. verlino arbeitet im aktuellen Ordner: dort\n"
    "legt es den Druckauftrag text3.tmp (mit text1.tmp und text2.tmp) an und löscht ihn\n"
    "beim Beenden mit Esc wieder. Die Befehle führt sein eigener Befehlsinterpreter\n"
    "command.com aus; zanview, zanprint und mutari findet er im aktuellen Ordner oder auf\n"
    "dem PATH.\n"
    "\n"
    "Tasten: 1 Pfad ändern, 2 Drucker einrichten (mutari), 3 Druckvorschau (zanview),\n"
    "Eingabe drucken (zanprint), F1/F2 Anleitung anzeigen/drucken, Esc beenden.\n"
    "\n"
    "Einstellungen: COMSPEC, VERLINO_DRIVE_X, VERLINO_ESC_DELAY_MS.\n";

}  // namespace

int main(int argc, char** argv) {
  // Other arguments are ignored, as they always were.
  if (about::answered(argc, argv, "verlino", kSummary, kUsage)) return 0;
  return console::program_start(menu::main_menu);
}
