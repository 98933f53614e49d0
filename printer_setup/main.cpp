// mutari: shows the print-setup dialog once, starting on the system's default printer, and
// ends. A confirmed choice lives in the printer object of this run only.
#include <string_view>

#include "platform/about/about.h"
#include "platform/vcl/application.h"
#include "platform/vcl/dialogs.h"

namespace {

constexpr std::string_view kSummary = "mutari – Druckereinrichtung für verlino";
constexpr std::string_view kUsage =
    "Aufruf: mutari\n"
    "        mutari --help | --version\n"
    "\n"
    "Zeigt einmal den Dialog „Druckeinrichtung“ für den Standarddrucker (CUPS): Drucker,\n"
    "Papiergröße und -zufuhr, Ausrichtung. Die Wahl gilt nur für diesen Lauf. mutari braucht\n"
    "eine grafische Anzeige (DISPLAY); ohne sie meldet es das und endet mit Exit-Code 1.\n"
    "\n"
    "Einstellungen: DISPLAY, LPDEST, PRINTER, CUPS_SERVER, ZANOPRESS_TIMEOUT, MUTARI_DEBUG.\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before the class library starts: no window, no display needed.
  if (about::answered(argc, argv, "mutari", kSummary, kUsage)) return 0;
  vcl::StartProgram();
  // Not freed before the end: the class library frees it with its other objects.
  auto* dialog = new vcl::TPrinterSetupDialog(nullptr);
  dialog->RunSetup();
  vcl::Halt(0);
}
