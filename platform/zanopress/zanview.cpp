// zanview FILE: shows a print job on the terminal, page by page, as zanprint prints it.
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/about/about.h"
#include "platform/cp437/cp437.h"
#include "platform/host/cp437_handle.h"
#include "platform/host/names.h"
#include "platform/host/terminal_lines.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/screen.h"
#include "platform/pc/terminal.h"
#include "platform/zanopress/job_file.h"
#include "platform/zanopress/job_pages.h"
#include "platform/zanopress/job_search.h"
#include "platform/zanopress/print_time.h"
#include "platform/zanopress/view.h"

namespace {

int fail(std::string_view message) {
  host::tool_line(STDERR_FILENO, std::string("zanview: "_cp437) + std::string(message));
  host::hold_until_key();
  return 1;
}

constexpr std::string_view kSummary = "zanview – Druckvorschau des Drucksystems Zanopress";
constexpr std::string_view kUsage =
    "Aufruf: zanview DATEI\n"
    "        zanview --help | --version\n"
    "\n"
    "Zeigt den Druckauftrag DATEI auf dem Terminal Seite für Seite so, wie zanprint ihn\n"
    "druckt. Bild auf/ab und die Pfeiltasten blättern, Pos1 springt zur ersten Seite, Ende\n"
    "zum Ende des Auftrags, Esc oder q beendet die Vorschau.\n"
    "\n"
    "DATEI wird wie unter DOS ohne Rücksicht auf Groß- und Kleinschreibung gefunden\n"
    "(TEXT3.TMP findet text3.tmp). Ein Name ohne Ordner, der im aktuellen Ordner fehlt,\n"
    "wird unter share/verlino der Installation gesucht: dort liegt die Anleitung anleit.txt.\n";

}  // namespace

int main(int argc, char** argv) {
  if (about::answered(argc, argv, "zanview", kSummary, kUsage)) return 0;
  if (argc != 2) return fail("Aufruf: zanview DATEI"_cp437) + 1;
  const std::string path = zanopress::find_job(argv[1]).path;
  const zanopress::Result<int> fd = zanopress::open_job_file(path);
  if (!fd) return fail(fd.error());
  zanopress::JobReader reader(*fd);
  const zanopress::PrintTime when = zanopress::print_time_now();
  // Page 1 first: the pages are counted afterwards, a little between looks at the keys.
  zanopress::JobPages pages(reader, when, zanopress::JobPages::Counting::later);
  zanopress::View view(pages, host::shown_name(path));
  if (pages.error()) return fail(zanopress::job_read_failure(path, pages.error()));
  if (!pc::output_is_terminal()) return fail("Die Vorschau braucht ein Terminal."_cp437);

  pc::follow_terminal_height(zanopress::kLeastRows);
  pc::take();
  pc::set_cursor_shape(pc::CursorShape::hidden);
  int read_error = 0;
  while (true) {
    view.draw();
    pc::flush();
    const auto key = pc::poll_key();
    if (key) {
      if (!view.handle(*key)) break;
      continue;
    }
    if (pc::input_exhausted()) break;
    if (!pages.counted()) {
      // About a millisecond of counting: a key is taken up at once meanwhile.
      if (pages.count_on(zanopress::JobPages::kCountStep) && pages.error()) {
        read_error = pages.error();
        break;
      }
      continue;
    }
    pc::wait_for_input(std::chrono::minutes(1));
  }
  // Leave a clean screen with the cursor at the top, as a DOS program that ends with CLS.
  pc::fill_rows(1, pc::rows(), 0x07);
  pc::set_cursor({1, 1});
  pc::set_cursor_shape(pc::CursorShape::normal);
  pc::hand_back();
  if (read_error) return fail(zanopress::job_read_failure(path, read_error));
  return 0;
}
