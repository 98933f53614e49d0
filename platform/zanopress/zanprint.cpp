// zanprint FILE: prints a job on the default CUPS printer, on the paper chosen for it, and follows
// the job to its end; with no printer reachable it writes the job as a PDF beside it under
// the first free name (text3.pdf, text3-2.pdf, ...).
// On a terminal it shows the page it is at, and its last line stays until a key (after
// the printer has printed the job, a key or 3 s), so that it is seen before verlino's menu
// returns.
// zanprint --pdf OUT FILE: writes the PDF to OUT ("-": standard output) and prints nothing.
// zanprint --check: exit code 0 when a default printer is reachable, 1 when not.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/about/about.h"
#include "platform/cp437/cp437.h"
#include "platform/cups/connection.h"
#include "platform/host/cp437_handle.h"
#include "platform/host/names.h"
#include "platform/host/terminal_lines.h"
#include "platform/zanopress/cups_printer.h"
#include "platform/zanopress/job_file.h"
#include "platform/zanopress/job_pages.h"
#include "platform/zanopress/job_search.h"
#include "platform/zanopress/output_file.h"
#include "platform/zanopress/pdf.h"
#include "platform/zanopress/print_time.h"

namespace {

using host::shown_name;
using zanopress::DefaultPrinter;
using zanopress::Result;

// How long a line that says all went well stays before verlino's menu returns.
constexpr std::chrono::seconds kSuccessHold{3};

int fail(std::string_view message) {
  host::tool_line(STDERR_FILENO, std::string("zanprint: "_cp437) + std::string(message));
  host::hold_until_key();
  return 1;
}

int succeed(std::string_view line) {
  host::tool_line(STDOUT_FILENO, line);
  host::hold_until_key(kSuccessHold);
  return 0;
}

// The job went into a PDF, not to paper: that stays until the user has seen it, though it
// is no failure.
int fall_back(std::string_view line) {
  host::tool_line(STDOUT_FILENO, line);
  host::hold_until_key();
  return 0;
}
int check() {
  DefaultPrinter printer;
  if (const Result<> found = printer.find(); !found) {
    host::tool_line(STDOUT_FILENO, found.error() + ".");
    return 1;
  }
  host::tool_line(STDOUT_FILENO, std::string("Standarddrucker: "_cp437) + shown_name(printer.name()));
  return 0;
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The job's name in the folder where its PDF goes when no printer takes it: in the folder
// that ZANOPRESS_PDF_DIR names, as a whole path, so that the line that names the PDF says
// where it is (verlino names the folder it was started in: its job lies in a folder that
// goes when it ends); else beside the job. The shared folder is the system's, not the
// user's: the PDF of a job from there goes into the current folder.
std::string pdf_place(const zanopress::FoundJob& job) {
  const char* chosen = std::getenv("ZANOPRESS_PDF_DIR");
  if (chosen == nullptr || *chosen == '\0') return job.in_shared_folder ? base_name(job.path) : job.path;
  const std::filesystem::path place = std::filesystem::path(chosen) / base_name(job.path);
  std::error_code failed;
  const std::filesystem::path whole = std::filesystem::absolute(place, failed);
  return (failed ? place : whole).lexically_normal().string();
}

// A job laid out once, to know its pages and its title, and ready to be rendered.
class Job {
 public:
  explicit Job(const std::string& path) : path_(path) {}

  Result<> open() {
    const Result<int> fd = zanopress::open_job_file(path_);
    if (!fd) return host::fail(fd.error());
    reader_ = std::make_unique<zanopress::JobReader>(*fd);
    pages_ = std::make_unique<zanopress::JobPages>(*reader_, when_, zanopress::JobPages::Counting::at_once,
                                                   zanopress::JobPages::Starts::first_only);
    return read_well();
  }

  // The title of the PDF and of the printer's job (UTF-8): the heading on page 1, else the
  // job's file name without its folder.
  std::string title() const {
    return pages_->heading().empty() ? base_name(path_) : cp437::to_utf8_glyphs(pages_->heading());
  }

  // Renders the PDF on sheets of `paper` into `pdf`, with the page being made shown on the
  // terminal. Fails when the job could not be read, the PDF not made or `pdf` refused a
  // write.
  Result<> render(const cups::Paper& paper, zanopress::PdfFile& pdf) {
    host::ProgressLine progress;
    const std::string count = std::to_string(pages_->count());
    zanopress::PdfTarget target;
    target.write = [&](std::string_view bytes) { return pdf.write(bytes); };
    target.page_begun = [&](int page) {
      if (progress.due()) progress.show("Seite " + std::to_string(page) + " von " + count);
    };
    if (Result<> rendered = zanopress::render_pdf(*pages_, paper, shown_name(path_), title(), target);
        !rendered)
      return rendered;
    return read_well();
  }

 private:
  Result<> read_well() const {
    if (pages_->error() == 0) return {};
    return host::fail(zanopress::job_read_failure(path_, pages_->error()));
  }

  std::string path_;
  zanopress::PrintTime when_ = zanopress::print_time_now();
  std::unique_ptr<zanopress::JobReader> reader_;
  std::unique_ptr<zanopress::JobPages> pages_;
};

int write_pdf(const std::string& out, const std::string& job_path) {
  Job job(job_path);
  zanopress::PdfFile pdf;
  const Result<> done = job.open()
                            .and_then([&] { return pdf.open_as_asked(out, cups::wait_bound()); })
                            .and_then([&] { return job.render(cups::kA4, pdf); })
                            .and_then([&] { return pdf.finish(); });
  return done ? 0 : fail(done.error());
}

// Exit code 0 only when the printer printed the job, or when, with no printer to print on,
// the PDF went beside the job.
int print(const zanopress::FoundJob& job_file) {
  const std::string& job_path = job_file.path;
  Job job(job_path);
  zanopress::PdfFile pdf;
  const std::string beside = pdf_place(job_file);
  // A job that cannot be read is said before the server is asked anything.
  if (const Result<> opened = job.open().and_then([&] { return pdf.open_beside(beside); }); !opened)
    return fail(opened.error());

  DefaultPrinter printer;
  const Result<> found = printer.find();
  if (found) {
    if (const Result<> made = job.render(printer.paper(), pdf); !made) return fail(made.error());
    const Result<int> number = printer.submit(pdf.fd(), job.title());
    if (!number) return fail(number.error());
    const zanopress::JobResult result = printer.follow(*number);
    if (result.end != zanopress::JobEnd::printed) return fail(result.line);
    return succeed(result.line);
  }
  // A printer named that is not there is the user's mistake, not a missing printer.
  if (printer.named_printer_missing()) return fail(found.error() + ".");

  const Result<> kept = job.render(cups::kA4, pdf).and_then([&] { return pdf.keep_beside(); });
  if (!kept) return fail(kept.error());
  return fall_back(found.error() + std::string("; die Druckausgabe steht in "_cp437) +
                   shown_name(pdf.name()) + ".");
}

constexpr std::string_view kSummary = "zanprint – Druckprogramm des Drucksystems Zanopress";
constexpr std::string_view kUsage =
    "Aufruf: zanprint DATEI\n"
    "        zanprint --pdf AUSGABE DATEI\n"
    "        zanprint --check\n"
    "        zanprint --help | --version\n"
    "\n"
    "Druckt den Druckauftrag DATEI auf dem Standarddrucker (CUPS; LPDEST und PRINTER\n"
    "gelten), auf dem Papier, das dafür eingestellt ist (lpoptions -o media=A5), sonst auf\n"
    "dem des Druckers. Einen genannten Drucker, den es nicht gibt, meldet zanprint als\n"
    "Fehler. Ist kein Drucker erreichbar, schreibt zanprint die Druckausgabe als\n"
    "PDF neben den Auftrag (text3.tmp ergibt text3.pdf, ist der Name schon vergeben,\n"
    "einen freien wie text3-2.pdf) und nennt die Datei.\n"
    "\n"
    "DATEI wird wie unter DOS ohne Rücksicht auf Groß- und Kleinschreibung gefunden\n"
    "(TEXT3.TMP findet text3.tmp). Ein Name ohne Ordner, der im aktuellen Ordner fehlt,\n"
    "wird unter share/verlino der Installation gesucht: dort liegt die Anleitung anleit.txt;\n"
    "ihr PDF kommt dann in den aktuellen Ordner.\n";

int usage() {
  return fail("Aufruf: zanprint DATEI | zanprint --pdf AUSGABE DATEI | zanprint --check"_cp437) + 1;
}

int run(int argc, char** argv) {
  if (about::answered(argc, argv, "zanprint", kSummary, kUsage,
                      {{"--pdf AUSGABE",
                        "die Druckausgabe als PDF nach AUSGABE schreiben (- ist die\n"
                        "Standardausgabe), nichts drucken"},
                       {"--check", "Exit-Code 0, wenn ein Standarddrucker erreichbar ist, sonst 1"}}))
    return 0;
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && first == "--check") return check();
  if (argc == 4 && first == "--pdf") return write_pdf(argv[2], zanopress::find_job(argv[3]).path);
  if (argc == 2 && !first.starts_with("--")) return print(zanopress::find_job(argv[1]));
  return usage();
}

}  // namespace

int main(int argc, char** argv) {
  // A file size limit is a full disk: the write fails and says so, rather than the signal
  // ending zanprint without a word.
  signal(SIGXFSZ, SIG_IGN);
  const int code = run(argc, argv);
  zanopress::release_font_caches();
  return code;
}
