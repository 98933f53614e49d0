// zanprint FILE: prints a job on the default CUPS printer, or, with no printer reachable,
// writes it as a PDF beside the job.
// zanprint --pdf OUT FILE: writes the PDF to OUT and prints nothing.
// zanprint --check: exit code 0 when a default printer is reachable, 1 when not.
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/about/about.h"
#include "platform/cp437/cp437.h"
#include "platform/host/cp437_handle.h"
#include "platform/host/names.h"
#include "platform/zanopress/cups_printer.h"
#include "platform/zanopress/job_file.h"
#include "platform/zanopress/job_search.h"
#include "platform/zanopress/layout.h"
#include "platform/zanopress/output_file.h"
#include "platform/zanopress/pdf.h"
#include "platform/zanopress/print_time.h"

namespace {

using host::shown_name;
using zanopress::DefaultPrinter;

int fail(std::string_view message) {
  host::write_line(STDERR_FILENO, std::string("zanprint: "_cp437) + std::string(message));
  return 1;
}

// Why no printer took the job, as the start of a message line.
std::string unreachable(const DefaultPrinter& printer, DefaultPrinter::Reach reach) {
  switch (reach) {
    case DefaultPrinter::Reach::no_server:
      return std::string("Kein Druckserver erreichbar ("_cp437) + shown_name(printer.server()) + ")";
    case DefaultPrinter::Reach::no_answer:
      return std::string("Der Druckserver "_cp437) + shown_name(printer.server()) +
             std::string(" antwortet nicht"_cp437);
    case DefaultPrinter::Reach::unknown_printer:
      return std::string("Den Drucker "_cp437) + shown_name(printer.name()) +
             std::string(" gibt es nicht"_cp437);
    case DefaultPrinter::Reach::no_default:
    case DefaultPrinter::Reach::ok: break;
  }
  return std::string("Kein Standarddrucker eingerichtet"_cp437);
}

int check() {
  DefaultPrinter printer(zanopress::print_server_timeout());
  const auto reach = printer.find();
  if (reach == DefaultPrinter::Reach::ok) {
    host::write_line(STDOUT_FILENO, std::string("Standarddrucker: "_cp437) + shown_name(printer.name()));
    return 0;
  }
  host::write_line(STDOUT_FILENO, unreachable(printer, reach) + ".");
  return 1;
}

// The job's file name without its folder: the title of the PDF and of the printer's job.
std::string title_of(const std::string& job_path) {
  const std::size_t slash = job_path.rfind('/');
  return slash == std::string::npos ? job_path : job_path.substr(slash + 1);
}

bool make_pdf(const std::string& job_path, std::string& pdf, std::string& message) {
  std::string job;
  if (!zanopress::read_job_file(job_path, job, message)) return false;
  const auto pages = zanopress::lay_out(job, zanopress::print_time_now());
  return zanopress::render_pdf(pages, shown_name(job_path), title_of(job_path), pdf, message);
}

int print(const zanopress::FoundJob& job_file) {
  const std::string& job_path = job_file.path;
  std::string pdf, message;
  if (!make_pdf(job_path, pdf, message)) return fail(message);

  DefaultPrinter printer(zanopress::print_server_timeout());
  const auto reach = printer.find();
  if (reach == DefaultPrinter::Reach::ok) {
    const int job = printer.submit(pdf, title_of(job_path), message);
    if (job == 0) return fail(message);
    host::write_line(STDOUT_FILENO, std::string("Druckauftrag "_cp437) + std::to_string(job) +
                                        std::string(" an Drucker "_cp437) + shown_name(printer.name()) +
                                        std::string(" übergeben."_cp437));
    return 0;
  }

  // The shared folder is the system's, not the user's: the PDF of a job from there goes
  // into the current folder.
  const std::string out =
      zanopress::pdf_name_beside(job_file.in_shared_folder ? title_of(job_path) : job_path);
  if (!zanopress::write_whole_file(out, pdf, message)) return fail(message);
  host::write_line(STDOUT_FILENO, unreachable(printer, reach) +
                                      std::string("; die Druckausgabe steht in "_cp437) + shown_name(out) +
                                      ".");
  return 0;
}

constexpr std::string_view kSummary = "zanprint – Druckprogramm des Drucksystems Zanopress";
constexpr std::string_view kUsage =
    "Aufruf: zanprint DATEI\n"
    "        zanprint --pdf AUSGABE DATEI\n"
    "        zanprint --check\n"
    "        zanprint --help | --version\n"
    "\n"
    "Druckt den Druckauftrag DATEI auf A4-Seiten auf dem Standarddrucker (CUPS; LPDEST und\n"
    "PRINTER gelten). Ist kein Drucker erreichbar, schreibt zanprint die Druckausgabe als\n"
    "PDF neben den Auftrag (text3.tmp ergibt text3.pdf, ist der Name schon vergeben,\n"
    "einen freien wie text3-2.pdf) und nennt die Datei.\n"
    "\n"
    "DATEI wird wie unter DOS ohne Rücksicht auf Groß- und Kleinschreibung gefunden\n"
    "(TEXT3.TMP findet text3.tmp). Ein Name ohne Ordner, der im aktuellen Ordner fehlt,\n"
    "wird unter share/verlino der Installation gesucht: dort liegt die Anleitung anleit.txt;\n"
    "ihr PDF kommt dann in den aktuellen Ordner.\n"
    "\n"
    "  --pdf AUSGABE  die Druckausgabe als PDF nach AUSGABE schreiben, nichts drucken\n"
    "  --check        Exit-Code 0, wenn ein Standarddrucker erreichbar ist, sonst 1\n";

int usage() {
  return fail("Aufruf: zanprint DATEI | zanprint --pdf AUSGABE DATEI | zanprint --check"_cp437) + 1;
}

int run(int argc, char** argv) {
  if (about::answered(argc, argv, "zanprint", kSummary, kUsage)) return 0;
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && first == "--check") return check();
  if (argc == 4 && first == "--pdf") {
    std::string pdf, message;
    if (!make_pdf(zanopress::find_job(argv[3]).path, pdf, message) ||
        !zanopress::write_whole_file(argv[2], pdf, message))
      return fail(message);
    return 0;
  }
  if (argc == 2 && !first.starts_with("--")) return print(zanopress::find_job(argv[1]));
  return usage();
}

}  // namespace

int main(int argc, char** argv) {
  const int code = run(argc, argv);
  zanopress::release_font_caches();
  return code;
}
