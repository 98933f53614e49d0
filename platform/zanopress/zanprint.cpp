// zanprint FILE: prints a job on the default CUPS printer, on its default paper, and follows
// the job to its end; with no printer reachable it writes the job as a PDF beside it.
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

int check() {
  DefaultPrinter printer;
  if (printer.find()) {
    host::write_line(STDOUT_FILENO, std::string("Standarddrucker: "_cp437) + shown_name(printer.name()));
    return 0;
  }
  host::write_line(STDOUT_FILENO, printer.why_not() + ".");
  return 1;
}

// The job's file name without its folder: the title of the PDF and of the printer's job.
std::string title_of(const std::string& job_path) {
  const std::size_t slash = job_path.rfind('/');
  return slash == std::string::npos ? job_path : job_path.substr(slash + 1);
}

// The PDF of the job read from `job_path`, on `paper`.
bool make_pdf(const std::string& job_path, std::string_view job, const cups::Paper& paper, std::string& pdf,
              std::string& message) {
  const auto pages = zanopress::lay_out(job, zanopress::print_time_now());
  return zanopress::render_pdf(pages, paper, shown_name(job_path), title_of(job_path), pdf, message);
}

// Exit code 0 only when the printer printed the job, or when, with no printer to print on,
// the PDF went beside the job.
int print(const zanopress::FoundJob& job_file) {
  const std::string& job_path = job_file.path;
  std::string job, pdf, message;
  // A job that cannot be read is said before the server is asked anything.
  if (!zanopress::read_job_file(job_path, job, message)) return fail(message);

  DefaultPrinter printer;
  if (printer.find()) {
    if (!make_pdf(job_path, job, printer.paper(), pdf, message)) return fail(message);
    const int job_number = printer.submit(pdf, title_of(job_path), message);
    if (job_number == 0) return fail(message);
    const zanopress::JobResult result = printer.follow(job_number);
    if (result.end != zanopress::JobEnd::printed) return fail(result.line);
    host::write_line(STDOUT_FILENO, result.line);
    return 0;
  }

  if (!make_pdf(job_path, job, cups::kA4, pdf, message)) return fail(message);
  // The shared folder is the system's, not the user's: the PDF of a job from there goes
  // into the current folder.
  const std::string out =
      zanopress::pdf_name_beside(job_file.in_shared_folder ? title_of(job_path) : job_path);
  if (!zanopress::write_whole_file(out, pdf, message)) return fail(message);
  host::write_line(STDOUT_FILENO, printer.why_not() + std::string("; die Druckausgabe steht in "_cp437) +
                                      shown_name(out) + ".");
  return 0;
}

constexpr std::string_view kSummary = "zanprint – Druckprogramm des Drucksystems Zanopress";
constexpr std::string_view kUsage =
    "Aufruf: zanprint DATEI\n"
    "        zanprint --pdf AUSGABE DATEI\n"
    "        zanprint --check\n"
    "        zanprint --help | --version\n"
    "\n"
    "Druckt den Druckauftrag DATEI auf dem Standarddrucker (CUPS; LPDEST und PRINTER\n"
    "gelten) auf dessen Standardpapier und verfolgt den Auftrag, bis er gedruckt ist.\n"
    "Ist kein Drucker erreichbar, schreibt zanprint die Druckausgabe als\n"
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
    const std::string job_path = zanopress::find_job(argv[3]).path;
    std::string job, pdf, message;
    if (!zanopress::read_job_file(job_path, job, message) ||
        !make_pdf(job_path, job, cups::kA4, pdf, message) ||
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
