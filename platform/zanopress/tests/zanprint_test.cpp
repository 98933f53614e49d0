// zanprint as the menu starts it: through a private CUPS server with PDF queues, without
// a server, and with jobs and printers that fail.
#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/cp437/cp437.h"
#include "platform/zanopress/print_time.h"
#include "tests/support/cp437_chart.h"
#include "tests/support/fake_print_server.h"
#include "tests/support/private_cups.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace zanopress_test {
namespace {

using test_support::Outcome;
using test_support::PrivateCups;
using test_support::run_program;

const std::string kHeader = std::string(
    "$OEM\r\n"
    "~>008~\r\n"
    "~G~Inhalt des Verzeichnisses  C:\\\r\n"
    " \r\n"
    "~C~\r\n"
    "Ausgedruckt am ~D~ um ~Z~ Uhr\r\n"
    "unter Verwendung des Zanopress-Systems\r\n"
    " \r\n"
    "verlino, Dezember 2026\r\n"
    "   verlino@example.org\r\n"
    "   https://example.org - Listen auf Papier\r\n"
    "~EC~\r\n");
const std::string kListing = std::string(
                                 " Verzeichnis von C:\\\r\n"
                                 "\r\n"
                                 "PROGRA~~1    <DIR>     01.02.2026  10:00\r\n") +
                             std::string("BÄR~~~~     TXT       123 01.02.2026  10:00\r\n"_cp437);

std::string pdf_text(const std::string& pdf, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> argv = {"/usr/bin/pdftotext", "-layout"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(pdf);
  argv.push_back("-");
  const Outcome r = run_program({argv});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

// What follows `key` and its blanks on the line of `text` that begins with it.
std::string line_value(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(key))
      return line.substr(std::min(line.find_first_not_of(' ', key.size()), line.size()));
  return "?";
}

int pdf_pages(const std::string& pdf) {
  const std::string pages = line_value(run_program({{"/usr/bin/pdfinfo", pdf}}).out, "Pages:");
  return pages == "?" ? -1 : std::atoi(pages.c_str());
}

// The document title that pdfinfo reads from a PDF.
std::string pdf_title(const std::string& pdf) {
  return line_value(run_program({{"/usr/bin/pdfinfo", pdf}}).out, "Title:");
}

// The titles of the jobs that a queue of the server had, completed or not, oldest first.
std::vector<std::string> job_titles(PrivateCups& cups, const std::string& printer) {
  cups.apply_to_this_process();
  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.c_str(), 0, CUPS_WHICHJOBS_ALL);
  std::vector<std::pair<int, std::string>> numbered;
  for (int i = 0; i < n; ++i) numbered.emplace_back(jobs[i].id, jobs[i].title);
  cupsFreeJobs(n, jobs);
  std::sort(numbered.begin(), numbered.end());
  std::vector<std::string> titles;
  for (auto& [id, title] : numbered) titles.push_back(title);
  return titles;
}

// The number of a job in the message "Druckauftrag N an Drucker NAME gedruckt.", or 0
// when the message is not that one for `printer`.
int job_number(const std::string& message, const std::string& printer) {
  const std::string start = "Druckauftrag ";
  if (!message.starts_with(start)) return 0;
  std::size_t end = start.size();
  while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
  if (message.substr(end) != " an Drucker " + printer + " gedruckt.\r\n") return 0;
  return std::atoi(message.c_str() + start.size());
}

// The line of `text` that holds `needle`.
std::string line_with(const std::string& text, const std::string& needle) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(needle) != std::string::npos) return line;
  return {};
}

// The lines of `text` without blanks at their ends and with each run of blanks as one.
std::vector<std::string> folded_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line, word; std::getline(in, line);) {
    std::istringstream words(line);
    std::string folded;
    while (words >> word) folded += (folded.empty() ? "" : " ") + word;
    out.push_back(folded);
  }
  return out;
}

std::size_t indent(const std::string& line) {
  return line.find_first_not_of(' ');
}

class Zanprint : public testing::Test {
 protected:
  Outcome zanprint(const std::vector<std::string>& args, std::vector<std::string> env) {
    std::vector<std::string> argv = {ZANPRINT_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(
        {.argv = argv, .cwd = dir.path(), .env = std::move(env), .unset_env = PrivateCups::unset_env()});
  }
  // The environment of a client that finds no server at all.
  std::vector<std::string> no_server_env() const {
    return {"CUPS_SERVER=" + dir.file("none.sock"), "HOME=" + dir.path().string(),
            "CUPS_SERVERROOT=" + dir.path().string()};
  }

  test_support::TempFolder dir;
};

TEST_F(Zanprint, PrintsTheMenusJobOnTheDefaultPrinter) {
  PrivateCups cups;
  cups.add_printer("other");
  cups.add_printer("zan", /*make_default=*/true);
  dir.write("text3.tmp", kHeader + kListing + "\x1a");

  const std::time_t before = std::time(nullptr);
  const Outcome r = zanprint({"text3.tmp"}, cups.env());
  const std::time_t after = std::time(nullptr);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Not a terminal: the message stays CP437 and ends in CR LF.
  EXPECT_GT(job_number(r.out, "zan"), 0) << r.out;
  EXPECT_EQ(r.err, "");
  ASSERT_TRUE(cups.wait_for_jobs_done(std::chrono::seconds(20)));

  const std::string text = pdf_text(cups.output_path("zan"));
  const auto stamp = [](const zanopress::PrintTime& t) {
    return "Ausgedruckt am " + t.date + " um " + t.time + " Uhr";
  };
  const std::string then = stamp(zanopress::print_time_at(before)),
                    now = stamp(zanopress::print_time_at(after));
  EXPECT_TRUE(text.find(then) != std::string::npos || text.find(now) != std::string::npos) << then << "\n"
                                                                                           << text;
  EXPECT_NE(text.find("Inhalt des Verzeichnisses"), std::string::npos) << text;
  EXPECT_NE(text.find("unter Verwendung des Zanopress-Systems"), std::string::npos);
  EXPECT_NE(text.find("verlino@example.org"), std::string::npos);
  // The escaped listing prints its tildes single.
  EXPECT_NE(text.find("PROGRA~1"), std::string::npos) << text;
  EXPECT_NE(text.find("BÄR~~ "), std::string::npos) << text;
  EXPECT_EQ(text.find("~~1"), std::string::npos);
  EXPECT_EQ(text.find("$OEM"), std::string::npos);
  EXPECT_EQ(text.find("~C~"), std::string::npos);
  // Centred lines stand further right than the listing at the margin.
  const std::string centred = line_with(text, "Ausgedruckt am"), listed = line_with(text, "Verzeichnis von");
  EXPECT_GT(indent(centred), indent(listed) + 10) << centred << "\n" << listed;
  EXPECT_NE(line_with(text, "text3.tmp").find("Seite 1 von 1"), std::string::npos) << text;

  // The heading titles the PDF and the printer's job.
  EXPECT_EQ(pdf_title(cups.output_path("zan")), "Inhalt des Verzeichnisses C:\\");
  EXPECT_EQ(job_titles(cups, "zan"), std::vector<std::string>{"Inhalt des Verzeichnisses C:\\"});

  // The other queue got nothing.
  EXPECT_FALSE(std::ifstream(cups.output_path("other")).good());
  EXPECT_EQ(dir.names(), std::vector<std::string>{"text3.tmp"});
}

TEST_F(Zanprint, EnvironmentChoosesThePrinterAsLibcupsDoes) {
  PrivateCups cups;
  cups.add_printer("erster", /*make_default=*/true);
  cups.add_printer("zweiter");
  dir.write("job.txt", "$OEM\r\nHallo\r\n");
  for (const std::string variable : {"LPDEST", "PRINTER"}) {
    std::remove(cups.output_path("zweiter").c_str());
    auto env = cups.env();
    env.push_back(variable + "=zweiter");
    const Outcome r = zanprint({"job.txt"}, env);
    ASSERT_EQ(r.exit_code, 0) << variable << ": " << r.err;
    EXPECT_GT(job_number(r.out, "zweiter"), 0) << variable << ": " << r.out;
    ASSERT_TRUE(cups.wait_for_jobs_done(std::chrono::seconds(20)));
    EXPECT_NE(pdf_text(cups.output_path("zweiter")).find("Hallo"), std::string::npos) << variable;
  }
  EXPECT_FALSE(std::ifstream(cups.output_path("erster")).good());
}

TEST_F(Zanprint, WithoutAPrinterWritesThePdfBesideTheJob) {
  PrivateCups cups;
  cups.add_printer("ohne_standard");
  // A printer named on a server that has none at all: there is nothing else it could mean.
  PrivateCups empty;
  auto unknown_env = empty.env();
  unknown_env.push_back("LPDEST=fehlt");
  struct Case {
    const char* what;
    std::vector<std::string> env;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"no server", no_server_env(), "Kein Druckserver erreichbar (" + dir.file("none.sock") + ")"},
      {"no default", cups.env(), "Kein Standarddrucker eingerichtet"},
      {"LPDEST on a server without printers", unknown_env, "Den Drucker fehlt gibt es nicht"},
  };
  // Each print takes the next free name; what was printed before stays as it was.
  std::vector<std::string> names = {"text3.tmp"};
  std::string first_pdf;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string pdf = i == 0 ? "text3.pdf" : "text3-" + std::to_string(i + 1) + ".pdf";
    dir.write("text3.tmp", kHeader + kListing);
    const Outcome r = zanprint({"text3.tmp"}, c.env);
    EXPECT_EQ(r.exit_code, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, c.reason + "; die Druckausgabe steht in " + pdf + ".\r\n") << c.what;
    names.push_back(pdf);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(dir.names(), names) << c.what;
    EXPECT_NE(pdf_text(dir.file(pdf)).find("PROGRA~1"), std::string::npos) << c.what;
    if (i == 0) first_pdf = dir.read(pdf);
  }
  EXPECT_EQ(dir.read("text3.pdf"), first_pdf) << "the first PDF is unchanged";
}

// The print server's library is loaded only to speak to a server: a PDF is written without
// it, and a system where it cannot be loaded hears why once zanprint would print.
TEST_F(Zanprint, APdfNeedsNoPrintServerLibraryAndOneThatCannotBeLoadedIsSaid) {
  std::filesystem::create_directory(dir.file("lib"));
  dir.write("lib/libcups.so.2", "keine Bibliothek\n");
  std::vector<std::string> env = no_server_env();
  env.push_back("LD_LIBRARY_PATH=" + dir.file("lib"));
  dir.write("text3.tmp", kHeader + kListing);

  const Outcome pdf = zanprint({"--pdf", "liste.pdf", "text3.tmp"}, env);
  EXPECT_EQ(pdf.exit_code, 0) << pdf.err;
  EXPECT_NE(pdf_text(dir.file("liste.pdf")).find("PROGRA~1"), std::string::npos);

  const Outcome print = zanprint({"text3.tmp"}, env);
  EXPECT_EQ(print.exit_code, 127);
  EXPECT_TRUE(print.err.starts_with("zanprint: ")) << print.err;
  EXPECT_NE(print.err.find(dir.file("lib/libcups.so.2")), std::string::npos) << print.err;
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"lib", "liste.pdf", "text3.tmp"}))
      << "no PDF beside the job";
}

// As with lp, a printer that the user names and the server does not have is an error: the
// line names it and the printers that there are, and nothing is printed elsewhere.
TEST_F(Zanprint, ANamedPrinterThatIsNotThereIsAnErrorThatNamesThePrintersThereAre) {
  PrivateCups cups;
  cups.add_printer("da", /*make_default=*/true);
  cups.add_printer("auch_da");
  PrivateCups many;
  for (const char* name : {"a1", "a2", "a3", "a4", "a5", "a6"}) many.add_printer(name);
  // The user's lpoptions name the default: "Default NAME" in $HOME/.cups/lpoptions.
  test_support::TempFolder home;
  std::filesystem::create_directories(home.path() / ".cups");
  home.write(".cups/lpoptions", "Default Nixda\n");
  auto with = [](std::vector<std::string> env, const std::string& entry) {
    env.push_back(entry);
    return env;
  };
  struct Case {
    const char* what;
    std::vector<std::string> env;
    std::string err;
  };
  const std::string there = " gibt es nicht (vorhanden: auch_da, da).\r\n";
  const std::vector<Case> cases = {
      {"LPDEST", with(cups.env(), "LPDEST=Nixda"), "zanprint: Den Drucker Nixda" + there},
      {"PRINTER", with(cups.env(), "PRINTER=Nixda"), "zanprint: Den Drucker Nixda" + there},
      {"an instance", with(cups.env(), "LPDEST=Nixda/brief"), "zanprint: Den Drucker Nixda/brief" + there},
      {"lpoptions' default", with(cups.env(), "HOME=" + home.path().string()),
       "zanprint: Den Drucker Nixda" + there},
      // A name that would retitle the terminal's window: its control codes show as "?".
      {"LPDEST with control codes", with(cups.env(), "LPDEST=\x1b]0;PWNED\x07x"),
       "zanprint: Den Drucker ?]0;PWNED?x" + there},
      {"many printers", with(many.env(), "LPDEST=Nixda"),
       "zanprint: Den Drucker Nixda gibt es nicht (vorhanden: a1, a2, a3, a4 und 2 weitere).\r\n"},
  };
  dir.write("text3.tmp", kHeader + kListing);
  for (const Case& c : cases) {
    const Outcome r = zanprint({"text3.tmp"}, c.env);
    EXPECT_EQ(r.exit_code, 1) << c.what << ": " << r.describe();
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"text3.tmp"}) << c.what << ": no PDF";
  }
  EXPECT_FALSE(std::ifstream(cups.output_path("da")).good()) << "nothing printed on the default";
}

// The heading on page 1 titles the PDF and the printer's job; the footer keeps the file
// name; a long heading breaks after a backslash, not inside a name.
TEST_F(Zanprint, TheHeadingTitlesThePrint) {
  PrivateCups cups;
  cups.add_printer("zan", /*make_default=*/true);
  struct Case {
    const char* what;
    std::string job;
    std::string title;              // UTF-8
    std::vector<std::string> rows;  // whole lines of page 1's text, blanks folded, in order
  };
  const std::vector<Case> cases = {
      {"a heading too long for its row",
       "$OEM\r\n~>008~\r\n~G~Inhalt des Verzeichnisses  C:\\usr\\bin\r\n Verzeichnis von C:\\usr\\bin\r\n",
       "Inhalt des Verzeichnisses C:\\usr\\bin",
       {"Inhalt des Verzeichnisses C:\\usr\\", "bin", "Verzeichnis von C:\\usr\\bin"}},
      {"umlauts, centring and the date",
       "$OEM\r\n~C~~G~B\x81"
       "cher  vom ~D~~EC~\r\nText\r\n",
       "Bücher vom " + zanopress::print_time_now().date,
       {"Text"}},
      {"no large line: the file's name", "$OEM\r\nnur Text\r\n", "text3.tmp", {"nur Text"}},
  };
  for (const Case& c : cases) {
    dir.write("text3.tmp", c.job);
    const Outcome r = zanprint({"text3.tmp"}, cups.env());
    ASSERT_EQ(r.exit_code, 0) << c.what << ": " << r.err;
    ASSERT_TRUE(cups.wait_for_jobs_done(std::chrono::seconds(20)));
    EXPECT_EQ(pdf_title(cups.output_path("zan")), c.title) << c.what;
    EXPECT_EQ(job_titles(cups, "zan").back(), c.title) << c.what;
    const std::string text = pdf_text(cups.output_path("zan"));
    const std::vector<std::string> lines = folded_lines(text);
    auto at = lines.begin();
    for (const std::string& row : c.rows) {
      at = std::find(at, lines.end(), row);
      EXPECT_NE(at, lines.end()) << c.what << ": no line \"" << row << "\" in\n" << text;
    }
    EXPECT_NE(line_with(text, "text3.tmp").find("Seite 1 von 1"), std::string::npos) << c.what << "\n"
                                                                                     << text;
  }
}

TEST_F(Zanprint, PagesTakeTheQueuesDefaultPaperAndKeepEverythingOnTheSheet) {
  PrivateCups cups;
  const struct {
    const char* media;
    const char* size;  // as pdfinfo gives it
  } cases[] = {
      {"A4", "595.276 x 841.89 pts"},
      {"Letter", "612 x 792 pts"},
      {"Legal", "612 x 1008 pts"},
      {"A5", "419.528 x 595.276 pts"},
  };
  dir.write("text3.tmp", kHeader + kListing);
  for (const auto& c : cases) {
    const std::string queue = std::string("papier_") + c.media;
    cups.add_queue({"add-printer", queue, "--default", "--media", c.media});
    const Outcome r = zanprint({"text3.tmp"}, cups.env());
    ASSERT_EQ(r.exit_code, 0) << c.media << ": " << r.describe();
    const std::string pdf = cups.output_path(queue);
    const Outcome info = run_program({{"/usr/bin/pdfinfo", pdf}});
    EXPECT_NE(line_with(info.out, "Page size:").find(c.size), std::string::npos) << c.media << "\n"
                                                                                 << info.out;
    // The listing and the footer's last column are on the sheet.
    const std::string text = pdf_text(pdf);
    EXPECT_NE(text.find("PROGRA~1"), std::string::npos) << c.media;
    EXPECT_NE(line_with(text, "text3.tmp").find("Seite 1 von 1"), std::string::npos) << c.media << "\n"
                                                                                     << text;
  }
}

// The paper that the user chose (lpoptions, an instance's options) goes before the queue's
// default: the pages are laid out on the sheet that the printer is told to print on.
TEST_F(Zanprint, PagesTakeThePaperThatTheUserChoseForTheQueue) {
  PrivateCups cups;
  const struct {
    const char* queue;
    const char* instance;  // empty: the queue's own options
    const char* media;     // as lpoptions -o media= sets it
    const char* size;      // as pdfinfo gives it
  } cases[] = {
      {"a4_a5", "", "A5", "419.528 x 595.276 pts"},
      {"a4_letter", "letter", "Letter", "612 x 792 pts"},
      {"a4_legal", "", "Legal,Tray1", "612 x 1008 pts"},
  };
  dir.write("text3.tmp", kHeader + kListing);
  for (const auto& c : cases) {
    cups.add_queue({"add-printer", c.queue, "--media", "A4"});
    const std::string destination = std::string(c.queue) + (*c.instance ? "/" : "") + c.instance;
    ASSERT_EQ(cups.run({"lpoptions", "-p", destination, "-o", std::string("media=") + c.media}), 0);
    auto env = cups.env();
    env.push_back("LPDEST=" + destination);
    const Outcome r = zanprint({"text3.tmp"}, env);
    ASSERT_EQ(r.exit_code, 0) << destination << ": " << r.describe();
    const Outcome info = run_program({{"/usr/bin/pdfinfo", cups.output_path(c.queue)}});
    EXPECT_NE(line_with(info.out, "Page size:").find(c.size), std::string::npos) << destination << "\n"
                                                                                 << info.out;
    EXPECT_NE(line_with(pdf_text(cups.output_path(c.queue)), "text3.tmp").find("Seite 1 von 1"),
              std::string::npos)
        << destination;
  }
}

// The job's attribute `name` as the server keeps it, in IPP's own spelling.
std::string job_attribute(PrivateCups& cups, const std::string& queue, int job, const char* name) {
  cups.apply_to_this_process();
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://localhost/printers/" + queue;
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  ipp_t* answer = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  char value[256] = "";
  if (ipp_attribute_t* attribute = ippFindAttribute(answer, name, IPP_TAG_ZERO))
    ippAttributeString(attribute, value, sizeof value);
  ippDelete(answer);
  return value;
}

TEST_F(Zanprint, TheQueuesAndTheUsersDefaultsGoWithTheJob) {
  PrivateCups cups;
  dir.write("text3.tmp", kHeader);
  const struct {
    const char* queue;
    std::vector<std::string> users;  // the user's own choices, as lpoptions -o writes them
    const char* copies;
    const char* sides;
  } cases[] = {
      {"eins", {}, "3", ""},
      {"zwei", {"-o", "copies=2", "-o", "sides=two-sided-long-edge"}, "2", "two-sided-long-edge"},
  };
  for (const auto& c : cases) {
    cups.add_printer(c.queue);
    ASSERT_EQ(cups.run({"lpadmin", "-p", c.queue, "-o", "copies-default=3"}), 0);
    if (!c.users.empty()) {
      std::vector<std::string> lpoptions = {"lpoptions", "-p", c.queue};
      lpoptions.insert(lpoptions.end(), c.users.begin(), c.users.end());
      ASSERT_EQ(cups.run(lpoptions), 0);
    }
    auto env = cups.env();
    env.push_back(std::string("LPDEST=") + c.queue);
    const Outcome r = zanprint({"text3.tmp"}, env);
    ASSERT_EQ(r.exit_code, 0) << r.describe();
    const int job = job_number(r.out, c.queue);
    ASSERT_GT(job, 0) << r.out;
    EXPECT_EQ(job_attribute(cups, c.queue, job, "copies"), c.copies) << c.queue;
    EXPECT_EQ(job_attribute(cups, c.queue, job, "sides"), c.sides) << c.queue;
  }
}

TEST_F(Zanprint, LongJobFillsTheRightNumberOfPages) {
  // 59 lines, a large line that no longer fits page 1, then 60 more: 2 rows + 58 lines
  // on page 2 and 2 lines on page 3.
  std::string job = "$OEM\r\n";
  for (int i = 1; i <= 59; ++i) job += "Zeile " + std::to_string(i) + "\r\n";
  job += "~G~Gross\r\n";
  for (int i = 60; i <= 119; ++i) job += "Zeile " + std::to_string(i) + "\r\n";
  dir.write("lang.txt", job);
  const Outcome r = zanprint({"--pdf", "lang.pdf", "lang.txt"}, no_server_env());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(pdf_pages(dir.file("lang.pdf")), 3);
  const std::string first = pdf_text(dir.file("lang.pdf"), {"-f", "1", "-l", "1"});
  EXPECT_NE(first.find("Zeile 59"), std::string::npos);
  EXPECT_EQ(first.find("Gross"), std::string::npos);
  const std::string last = pdf_text(dir.file("lang.pdf"), {"-f", "3", "-l", "3"});
  EXPECT_NE(last.find("Zeile 118"), std::string::npos) << last;
  EXPECT_NE(last.find("Zeile 119"), std::string::npos);
  EXPECT_NE(line_with(last, "lang.txt").find("Seite 3 von 3"), std::string::npos) << last;
}

// Every glyph of the code page, in the normal and in the large face, comes back out of the
// PDF as its character; the fonts travel inside it, cut down to the glyphs used, and the
// file is well formed.
TEST_F(Zanprint, EveryGlyphComesBackOutOfThePdfFromEmbeddedSubsetFonts) {
  const auto glyphs = test_support::cp437_glyphs();
  // What the job's reader takes for itself: line ends, the page break, the tab, the end
  // of the text. Byte 0, the blank and the no-break space (0xFF) print nothing to read.
  const auto printable = [](int b) {
    return b != 0 && b != ' ' && b != 0xFF && b != 9 && b != 10 && b != 12 && b != 13 && b != 26;
  };
  std::string job = "$OEM\r\n";
  std::vector<std::string> expected;
  const auto add_row = [&](const std::string& directive, int from, int to) {
    job += directive;
    std::string words;
    for (int b = from; b < to; ++b) {
      if (!printable(b)) continue;
      job += b == '~' ? std::string("~~") : std::string(1, static_cast<char>(b));
      job += ' ';
      words += (words.empty() ? "" : " ") + glyphs[static_cast<std::size_t>(b)];
    }
    job += "\r\n";
    expected.push_back(words);
  };
  for (int row = 0; row < 16; ++row) add_row("", row * 16, row * 16 + 16);
  for (int row = 0; row < 16; row += 2) add_row("~G~", row * 16, row * 16 + 16);
  dir.write("zeichen.txt", job);
  const Outcome r = zanprint({"--pdf", "zeichen.pdf", "zeichen.txt"}, no_server_env());
  ASSERT_EQ(r.exit_code, 0) << r.err;

  const std::vector<std::string> lines = folded_lines(pdf_text(dir.file("zeichen.pdf")));
  auto at = lines.begin();
  for (const std::string& row : expected) {
    at = std::find(at, lines.end(), row);
    EXPECT_NE(at, lines.end()) << "no line \"" << row << "\"";
  }
  // pdffonts: a header of two lines, then a font a line with "yes" for embedded, subset
  // and its map back to Unicode.
  const Outcome fonts = run_program({{"/usr/bin/pdffonts", dir.file("zeichen.pdf")}});
  std::istringstream font_lines(fonts.out);
  std::vector<std::string> faces;
  for (std::string line; std::getline(font_lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.size() < 7 || w[0] == "name" || w[0].starts_with("---")) continue;
    faces.push_back(w[0]);
    EXPECT_EQ(std::vector<std::string>(w.end() - 5, w.end() - 2),
              (std::vector<std::string>{"yes", "yes", "yes"}))
        << line;
  }
  EXPECT_GE(faces.size(), 2u) << fonts.out;
  const Outcome check = run_program({{"/usr/bin/qpdf", "--check", dir.file("zeichen.pdf")}});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

// The PDF as a reader expects it: each heading an entry of its outline that leads to the
// heading's page, each web address in the text a link to it, the document's language
// German; and still well formed.
TEST_F(Zanprint, HeadingsAreTheOutlineAndAddressesAreLinks) {
  std::string job =
      "$OEM\r\n~>008~\r\n~G~Inhalt des Verzeichnisses  C:\\usr\\bin\r\n~C~\r\n"
      "   https://example.org - Listen auf Papier\r\n~EC~\r\n";
  for (int i = 1; i <= 60; ++i) job += "Zeile " + std::to_string(i) + "\r\n";
  job += "~G~Zweiter Teil\r\nSiehe http://example.com/liste?seite=2. Oder https:// allein.\r\n";
  dir.write("links.txt", job);
  const Outcome r = zanprint({"--pdf", "links.pdf", "links.txt"}, no_server_env());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string pdf = dir.file("links.pdf");

  // qpdf's JSON of the outline: each entry's page, then its title.
  const Outcome outline = run_program({{"/usr/bin/qpdf", "--json", "--json-key=outlines", pdf}});
  ASSERT_EQ(outline.exit_code, 0) << outline.err;
  std::vector<std::string> entries;
  std::istringstream json(outline.out);
  for (std::string line, page; std::getline(json, line);) {
    const std::size_t page_at = line.find("\"destpageposfrom1\": ");
    if (page_at != std::string::npos) page = line.substr(page_at + 20);
    const std::size_t title = line.find("\"title\": ");
    if (title != std::string::npos) entries.push_back(page + " " + line.substr(title + 9));
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"1, \"Inhalt des Verzeichnisses C:\\\\usr\\\\bin\"",
                                               "2, \"Zweiter Teil\""}))
      << outline.out;

  const Outcome links = run_program({{"/usr/bin/pdfinfo", "-url", pdf}});
  EXPECT_EQ(folded_lines(links.out),
            (std::vector<std::string>{"Page Type URL", "1 Annotation https://example.org",
                                      "2 Annotation http://example.com/liste?seite=2"}))
      << links.out;

  const std::string root =
      line_value(run_program({{"/usr/bin/qpdf", "--show-object=trailer", pdf}}).out, "<<");
  const std::size_t at = root.find("/Root ");
  ASSERT_NE(at, std::string::npos) << root;
  const Outcome catalog = run_program(
      {{"/usr/bin/qpdf", "--show-object=" + root.substr(at + 6, root.find(' ', at + 6) - at - 6), pdf}});
  EXPECT_NE(catalog.out.find("/Lang (de-DE)"), std::string::npos) << catalog.out;
  const Outcome check = run_program({{"/usr/bin/qpdf", "--check", pdf}});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

// A job of one line of 72 MB: zanprint reads it and lays it out piece by piece, and
// never holds it whole, so that a line of any length fits in a little memory.
TEST_F(Zanprint, AHugeLineTakesLittleMemory) {
  {
    std::ofstream job(dir.file("riesig.txt"), std::ios::binary);
    std::string nothing;  // directives that print nothing: centring on
    for (int i = 0; i < 1 << 16; ++i) nothing += "~C~";
    for (int i = 0; i < 360; ++i) job << nothing;
    for (int i = 0; i < 200000; ++i) job << "wort ";  // 999 999 characters, 12 500 centred rows
    job << "\r\n";
  }
  Outcome r = run_program({.argv = {ZANPRINT_PATH, "--pdf", "riesig.pdf", "riesig.txt"},
                           .cwd = dir.path(),
                           .timeout = std::chrono::minutes(3)});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The sanitizers keep freed memory in quarantine and shadow what is used: the bound is
  // that of the program as it ships.
  if (!ZANPRINT_SANITIZED) {
    EXPECT_LE(r.peak_kilobytes, 64 * 1024);
  }
  EXPECT_EQ(pdf_pages(dir.file("riesig.pdf")), 209);  // 60 rows a page
  const std::string last = pdf_text(dir.file("riesig.pdf"), {"-f", "209", "-l", "209"});
  EXPECT_NE(last.find("wort wort"), std::string::npos) << last;
}

TEST_F(Zanprint, FailuresSayWhatWentWrongAndLeaveNothingBehind) {
  PrivateCups cups;
  cups.add_printer("zu", /*make_default=*/true);
  ASSERT_EQ(cups.run({"cupsreject", "zu"}), 0);
  dir.write("text3.tmp", kHeader);
  ASSERT_EQ(mkdir(dir.file("ordner").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(dir.file("pipe.tmp").c_str(), 0600), 0);

  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int exit_code;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"missing file", {"fehlt.tmp"}, cups.env(), 1, "zanprint: Datei fehlt.tmp nicht gefunden.\r\n"},
      {"a folder", {"ordner"}, cups.env(), 1, "zanprint: ordner ist ein Verzeichnis, keine Datei.\r\n"},
      {"a device", {"/dev/null"}, cups.env(), 1, "zanprint: /dev/null ist keine gew\x94hnliche Datei.\r\n"},
      {"a FIFO, which must not hang the print",
       {"pipe.tmp"},
       no_server_env(),
       1,
       "zanprint: pipe.tmp ist keine gew\x94hnliche Datei.\r\n"},
      {"a device to PDF",
       {"--pdf", "out.pdf", "/dev/null"},
       cups.env(),
       1,
       "zanprint: /dev/null ist keine gew\x94hnliche Datei.\r\n"},
      {"refusing printer",
       {"text3.tmp"},
       cups.env(),
       1,
       std::string("zanprint: Der Drucker zu nimmt keine Auftr\x84ge an.\r\n")},
      {"unwritable PDF",
       {"--pdf", "ordner/nicht/da.pdf", "text3.tmp"},
       cups.env(),
       1,
       "zanprint: Die Datei ordner/nicht/da.pdf kann nicht geschrieben werden.\r\n"},
      {"no file named",
       {},
       cups.env(),
       2,
       "zanprint: Aufruf: zanprint DATEI | zanprint --pdf AUSGABE DATEI | zanprint --check\r\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = zanprint(c.args, c.env);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"ordner", "pipe.tmp", "text3.tmp"})) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists("/dev/null.pdf")) << "no fallback PDF beside a device";
}

// `--pdf OUT` where OUT is no regular file: written in place, as the user named it.
TEST_F(Zanprint, PdfToSpecialFilesIsWrittenWhereTheyAre) {
  dir.write("job.txt", "$OEM\r\nHallo\r\n");

  // "-": standard output.
  const Outcome to_stdout = zanprint({"--pdf", "-", "job.txt"}, no_server_env());
  EXPECT_EQ(to_stdout.exit_code, 0) << to_stdout.err;
  EXPECT_TRUE(to_stdout.out.starts_with("%PDF-")) << to_stdout.out.substr(0, 40);
  EXPECT_TRUE(to_stdout.out.ends_with("%%EOF\n")) << "the whole PDF";
  dir.write("from-stdout.pdf", to_stdout.out);
  EXPECT_EQ(pdf_pages(dir.file("from-stdout.pdf")), 1);

  // A FIFO that a reader drains: it stays a FIFO, the reader gets the PDF.
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  std::string drained;
  std::thread reader([&] { drained = dir.read("fifo"); });
  const Outcome to_fifo = zanprint({"--pdf", "fifo", "job.txt"}, no_server_env());
  reader.join();
  EXPECT_EQ(to_fifo.exit_code, 0) << to_fifo.err;
  dir.write("from-fifo.pdf", drained);
  EXPECT_EQ(pdf_pages(dir.file("from-fifo.pdf")), 1);
  EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo")));

  // A descriptor that the shell opened: written through as it is, so that ">>" appends
  // behind what the file held, however the descriptor is named.
  for (const char* named : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    SCOPED_TRACE(named);
    dir.write("log.txt", "Anfang\n");
    const Outcome appended = run_program(
        {.argv = {"/bin/sh", "-c", "\"$0\" --pdf \"$1\" job.txt >> log.txt", ZANPRINT_PATH, named},
         .cwd = dir.path(),
         .env = no_server_env(),
         .unset_env = PrivateCups::unset_env()});
    EXPECT_EQ(appended.exit_code, 0) << appended.describe();
    const std::string log = dir.read("log.txt");
    EXPECT_TRUE(log.starts_with("Anfang\n%PDF-")) << log.substr(0, 40);
    EXPECT_TRUE(log.ends_with("%%EOF\n"));
    EXPECT_EQ(log.size(), 7 + to_stdout.out.size());
  }
  std::filesystem::remove(dir.file("log.txt"));

  // A symlink: its target gets the PDF, the link stays.
  dir.write("target.pdf", "old");
  std::filesystem::create_symlink("target.pdf", dir.file("link.pdf"));
  const Outcome to_link = zanprint({"--pdf", "link.pdf", "job.txt"}, no_server_env());
  EXPECT_EQ(to_link.exit_code, 0) << to_link.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.pdf")));
  EXPECT_EQ(pdf_pages(dir.file("target.pdf")), 1);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"fifo", "from-fifo.pdf", "from-stdout.pdf", "job.txt",
                                                   "link.pdf", "target.pdf"}));
}

// A FIFO that no one opens, and one whose reader takes nothing: the wait for the reader is
// bounded like the print server's, then zanprint says why it gave up.
TEST_F(Zanprint, PdfOntoAFifoThatNoOneReadsGivesUpAfterTheBound) {
  std::string job = "$OEM\r\n";
  for (int i = 0; i < 3000; ++i)
    job += "Zeile " + std::to_string(i) + " mit etwas Text, damit die Seiten voll werden\r\n";
  dir.write("job.txt", job);
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  std::vector<std::string> env = no_server_env();
  env.push_back("ZANOPRESS_TIMEOUT=1");
  const std::string expected = "zanprint: Niemand liest aus fifo (nach 1 s aufgegeben).\r\n";

  const Outcome unread = zanprint({"--pdf", "fifo", "job.txt"}, env);
  EXPECT_EQ(unread.exit_code, 1) << unread.describe();
  EXPECT_EQ(unread.err, expected);

  // A reader that holds the FIFO open and never reads: the pipe fills, and the write that
  // finds no room within the bound fails.
  const int reader = open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_GE(fcntl(reader, F_SETPIPE_SZ, 4096), 0) << "a pipe smaller than the PDF";
  const Outcome stalled = zanprint({"--pdf", "fifo", "job.txt"}, env);
  close(reader);
  EXPECT_EQ(stalled.exit_code, 1) << stalled.describe();
  EXPECT_EQ(stalled.err, expected);
  EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo")));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"fifo", "job.txt"}));
}

// A limit on the size of files: the PDF that would pass it fails as on a full disk, and
// nothing of it is left, neither under its name nor under another.
TEST_F(Zanprint, AFileSizeLimitIsAFullDiskAndLeavesNothing) {
  std::string job = "$OEM\r\n";
  for (int i = 0; i < 3000; ++i)
    job += "Zeile " + std::to_string(i) + " mit etwas Text, damit die Seiten voll werden\r\n";
  dir.write("job.txt", job);
  for (const char* out : {"out.pdf", ""}) {
    SCOPED_TRACE(*out ? "--pdf" : "beside the job");
    const std::string args = *out ? std::string("--pdf ") + out + " job.txt" : "job.txt";
    const Outcome r =
        run_program({.argv = {"/bin/sh", "-c", "ulimit -f 64; exec \"$0\" " + args, ZANPRINT_PATH},
                     .cwd = dir.path(),
                     .env = no_server_env(),
                     .unset_env = PrivateCups::unset_env()});
    EXPECT_EQ(r.exit_code, 1) << r.describe();
    EXPECT_TRUE(r.err.ends_with("Kein Platz mehr auf dem Datentr\x84ger f\x81r " +
                                std::string(*out ? out : "job.pdf") + ".\r\n"))
        << r.err;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"job.txt"});
  }
}

// A full device: the write error is reported, and the device stays a device. As root, the
// program runs in a private mount namespace with a /dev of its own, so that a fault could
// never turn the machine's /dev/full into a file.
TEST_F(Zanprint, PdfToAFullDeviceFailsAndLeavesTheDevice) {
  dir.write("job.txt", "$OEM\r\nHallo\r\n");
  const std::string expected = "zanprint: Kein Platz mehr auf dem Datentr\x84ger f\x81r /dev/full.\r\n";
  if (geteuid() != 0) {
    const Outcome r = zanprint({"--pdf", "/dev/full", "job.txt"}, no_server_env());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, expected);
  } else {
    if (run_program({{"/usr/bin/unshare", "-m", "/bin/true"}}).exit_code != 0)
      GTEST_SKIP() << "no private mount namespace here; the FIFO and symlink cases stand in";
    const std::string script =
        "mount --make-rprivate / && mount -t tmpfs tmpfs /dev && mknod -m 666 /dev/full c 1 7 || exit 99\n"
        "\"$0\" --pdf /dev/full job.txt\n"
        "echo \"exit=$?\" >&2\n"
        "stat -c %F /dev/full >&2\n";
    const Outcome r = run_program(
        {.argv = {"/usr/bin/unshare", "-m", "/bin/sh", "-c", script, ZANPRINT_PATH}, .cwd = dir.path()});
    ASSERT_NE(r.exit_code, 99) << r.err;
    EXPECT_EQ(r.err, expected + "exit=1\ncharacter special file\n");
  }
  struct stat st {};
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"job.txt"});
}

TEST_F(Zanprint, AServerThatFailsIsNamedForItsFaultAndCostsAtMostTheBound) {
  // Each misbehaving server stands in for the print server; the PDF goes beside the job.
  using Manner = test_support::FakePrintServer::Manner;
  const struct {
    Manner manner;
    std::string reason;  // "@" stands for the socket
  } cases[] = {
      {Manner::silent, "Der Druckserver @ antwortet nicht"},
      {Manner::trickle, "Der Druckserver @ antwortet nicht"},
      {Manner::closes, "Der Druckserver @ hat die Verbindung abgebrochen"},
      {Manner::garbage, "Unter @ antwortet kein Druckserver (keine IPP-Antwort)"},
      {Manner::not_ipp, "Unter @ antwortet kein Druckserver (keine IPP-Antwort)"},
  };
  constexpr auto kBound = std::chrono::seconds(1);
  for (const auto& c : cases) {
    const std::string socket_path = dir.file("fake.sock");
    std::remove(socket_path.c_str());
    std::remove(dir.file("text3.pdf").c_str());
    test_support::FakePrintServer server(socket_path, c.manner);
    dir.write("text3.tmp", kHeader);
    const auto start = std::chrono::steady_clock::now();
    const Outcome r =
        zanprint({"text3.tmp"}, {"CUPS_SERVER=" + socket_path, "HOME=" + dir.path().string(),
                                 "CUPS_SERVERROOT=" + dir.path().string(), "ZANOPRESS_TIMEOUT=1"});
    const auto took = std::chrono::steady_clock::now() - start;
    std::string reason = c.reason;
    reason.replace(reason.find('@'), 1, socket_path);
    EXPECT_EQ(r.exit_code, 0) << reason << ": " << r.err;
    EXPECT_EQ(r.out, reason + "; die Druckausgabe steht in text3.pdf.\r\n");
    EXPECT_GT(pdf_pages(dir.file("text3.pdf")), 0) << reason;
    EXPECT_LT(took, kBound + std::chrono::seconds(1)) << reason;
  }
}

// The server takes the job and says that it prints it, and then stops answering: the bound
// runs out in the middle of a look at the job. The server has answered before, so the line
// says what is known, that the job is not printed yet, not that nothing is known.
TEST_F(Zanprint, ABoundThatRunsOutInALookAtAPrintingJobSaysItIsNotPrintedYet) {
  const std::string socket_path = dir.file("fake.sock");
  test_support::FakePrintServer server(socket_path,
                                       test_support::FakePrintServer::Manner::stalls_while_printing);
  dir.write("text3.tmp", kHeader);
  const Outcome r =
      zanprint({"text3.tmp"}, {"CUPS_SERVER=" + socket_path, "HOME=" + dir.path().string(),
                               "CUPS_SERVERROOT=" + dir.path().string(), "ZANOPRESS_TIMEOUT=1"});
  EXPECT_EQ(r.exit_code, 1) << r.describe();
  EXPECT_EQ(r.err,
            "zanprint: Druckauftrag 7 an Drucker zan ist nach 1 s noch nicht gedruckt; er bleibt in der "
            "Warteschlange.\r\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"fake.sock", "text3.tmp"}));
}

TEST_F(Zanprint, CheckTellsWhetherADefaultPrinterIsReachable) {
  PrivateCups cups;
  cups.add_printer("ohne");
  EXPECT_EQ(zanprint({"--check"}, no_server_env()).exit_code, 1);
  EXPECT_EQ(zanprint({"--check"}, cups.env()).exit_code, 1);
  cups.add_printer("da", /*make_default=*/true);
  const Outcome r = zanprint({"--check"}, cups.env());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Standarddrucker: da\r\n");
}

}  // namespace
}  // namespace zanopress_test
