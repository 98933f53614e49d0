// Where verlino works on Linux: its job files in a private folder of its own that goes at
// every end, the paths that the user types meaning the folder it was started in, and the
// PDF of a job without a printer landing where the user will look. The real verlino on a
// pseudo-terminal, with the real interpreter and the real print tools.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "menu/tests/verlino_session.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using menu_test::SessionSetup;
using menu_test::VerlinoSession;
using namespace std::chrono_literals;

const std::vector<std::string> kNothing;

// The whole screen as it reads: each row without its trailing blanks and then one blank, so
// that a tool's line, broken between words at a row's end, is found whole.
std::string screen_text(const pty_test::Terminal& terminal) {
  std::string text;
  for (int row = 1; row <= 25; ++row) {
    std::string line = terminal.row_text(row);
    text += line.erase(line.find_last_not_of(' ') + 1) + ' ';
  }
  return text;
}

// Keys that end the program through the prompt after a report: pressed until one answers.
int answer_prompt(pty_test::Terminal& terminal) {
  EXPECT_TRUE(terminal.wait_for_text("Beliebige Taste zum Fortsetzen drücken")) << terminal.dump();
  int exit_code = -1;
  for (int tries = 0; tries < 50 && exit_code == -1; ++tries) {
    terminal.send("x");
    exit_code = terminal.wait_exit(200ms);
  }
  return exit_code;
}

// The preview of the job (key 3) shows `text`; Esc leaves it for the menu.
void expect_preview_shows(VerlinoSession& session, const std::string& text) {
  auto& terminal = session.terminal();
  terminal.send("3");
  EXPECT_TRUE(terminal.wait_for_text(text, 10s)) << terminal.dump();
  EXPECT_TRUE(terminal.wait_for_text("Seite 1 von")) << terminal.dump();
  terminal.send("\x1b");
  EXPECT_TRUE(session.menu_waiting()) << terminal.dump();
}

// Esc: the farewell, the normal end.
int end_with_esc(VerlinoSession& session) {
  auto& terminal = session.terminal();
  terminal.send("\x1b");
  EXPECT_TRUE(terminal.wait_for_text(14, "..... und Tschüß")) << terminal.dump();
  return terminal.wait_exit();
}

bool path_typed(VerlinoSession& session, const std::string& typed) {
  auto& terminal = session.terminal();
  terminal.send("1");
  if (!terminal.wait_until([&] { return terminal.cursor().row == 18 && terminal.cursor().column == 24; }))
    return false;
  terminal.send(typed + "\r");
  return terminal.wait_until([&] { return session.menu_shown() && terminal.cursor().visible; }, 10s);
}

// As a user who cannot write the folder it is started in: the menu, the preview of the
// listing of C:\, Esc and exit 0. The job lies in a private folder in XDG_RUNTIME_DIR while
// verlino runs, and nothing is left of it, there or anywhere else the test can look.
TEST(JobFolder, AsAUserWhoCannotWriteTheStartFolderTheMenuPreviewsAndLeavesNothing) {
  VerlinoSession session({}, {}, {},
                         {.job_files = SessionSetup::JobFiles::private_folder, .unprivileged = true});
  session.use_real("zanview");
  auto& terminal = session.terminal();
  ASSERT_TRUE(session.menu_waiting()) << terminal.dump();

  const auto folders = VerlinoSession::names_in(session.runtime_dir());
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(folders[0].starts_with("verlino.")) << folders[0];
  const fs::path job_folder = session.runtime_dir() / folders[0];
  EXPECT_EQ(fs::status(job_folder).permissions(), fs::perms::owner_all);
  struct stat made {};
  ASSERT_EQ(stat(job_folder.c_str(), &made), 0);
  EXPECT_EQ(made.st_uid, geteuid() == 0 ? 65534u : geteuid()) << "made by the unprivileged user";
  EXPECT_EQ(VerlinoSession::names_in(job_folder),
            (std::vector<std::string>{"text1.tmp", "text2.tmp", "text3.tmp"}));
  EXPECT_EQ(VerlinoSession::names_in(session.tmp_dir()), kNothing) << "XDG_RUNTIME_DIR comes first";

  expect_preview_shows(session, " Verzeichnis von C:\\");
  EXPECT_EQ(end_with_esc(session), 0);
  for (const auto& folder : {session.runtime_dir(), session.tmp_dir(), session.work(), session.home()})
    EXPECT_EQ(VerlinoSession::names_in(folder), kNothing) << folder;
}

// Two verlinos in one folder, each with its own path: each previews its own listing, and
// the end of one leaves the other working.
TEST(JobFolder, TwoVerlinosInOneFolderKeepTheirOwnJobs) {
  const SessionSetup private_folder{.job_files = SessionSetup::JobFiles::private_folder};
  VerlinoSession first({}, {}, {}, private_folder);
  fs::create_directory(first.work() / "Akten");
  test_support::write_file(first.work() / "Akten" / "akte.txt", "a");
  fs::create_directory(first.work() / "Briefe");
  test_support::write_file(first.work() / "Briefe" / "brief.txt", "b");
  SessionSetup same_folder = private_folder;
  same_folder.cwd = first.work();
  VerlinoSession second({}, {}, {}, same_folder);
  first.use_real("zanview");
  second.use_real("zanview");
  ASSERT_TRUE(first.menu_waiting()) << first.terminal().dump();
  ASSERT_TRUE(second.menu_waiting()) << second.terminal().dump();

  ASSERT_TRUE(path_typed(first, "Akten")) << first.terminal().dump();
  ASSERT_TRUE(path_typed(second, "Briefe")) << second.terminal().dump();
  expect_preview_shows(first, "akte.txt");
  EXPECT_EQ(end_with_esc(first), 0);

  expect_preview_shows(second, "brief.txt");
  EXPECT_FALSE(second.screen_has("akte.txt"));
  EXPECT_EQ(end_with_esc(second), 0);
  EXPECT_EQ(VerlinoSession::names_in(first.work()), (std::vector<std::string>{"Akten", "Briefe"}));
  EXPECT_EQ(VerlinoSession::names_in(first.runtime_dir()), kNothing);
  EXPECT_EQ(VerlinoSession::names_in(second.runtime_dir()), kNothing);
}

// A user's own text2.tmp and replace.tmp, and a text3.tmp planted as a link to a secret
// file or to a folder, all in the start folder: untouched, and the preview shows the
// listing, never the secret.
TEST(JobFolder, FilesNamedLikeJobFilesInTheStartFolderAreNotTouched) {
  for (const bool to_folder : {false, true}) {
    SCOPED_TRACE(to_folder ? "text3.tmp a link to a folder" : "text3.tmp a link to a secret file");
    test_support::TempFolder elsewhere;
    test_support::write_file(elsewhere / "geheim.txt", "GEHEIMNIS 4711\r\n");
    fs::create_directory(elsewhere / "ordner");
    test_support::write_file(elsewhere / "ordner" / "text1.tmp", "fremd");
    const fs::path target = to_folder ? elsewhere / "ordner" : elsewhere / "geheim.txt";
    VerlinoSession session({},
                           [&](const fs::path& work) {
                             test_support::write_file(work / "text2.tmp", "meine Notizen");
                             test_support::write_file(work / "replace.tmp", "meine Ersetzungen");
                             fs::create_symlink(target, work / "text3.tmp");
                           },
                           {}, {.job_files = SessionSetup::JobFiles::private_folder});
    session.use_real("zanview");
    ASSERT_TRUE(session.menu_waiting()) << session.terminal().dump();
    expect_preview_shows(session, " Verzeichnis von C:\\");
    EXPECT_FALSE(session.screen_has("GEHEIMNIS"));
    EXPECT_EQ(end_with_esc(session), 0);

    EXPECT_EQ(test_support::read_file(session.work() / "text2.tmp"), "meine Notizen");
    EXPECT_EQ(test_support::read_file(session.work() / "replace.tmp"), "meine Ersetzungen");
    EXPECT_EQ(fs::read_symlink(session.work() / "text3.tmp"), target);
    EXPECT_EQ(test_support::read_file(elsewhere / "geheim.txt"), "GEHEIMNIS 4711\r\n");
    EXPECT_EQ(VerlinoSession::names_in(elsewhere / "ordner"), (std::vector<std::string>{"text1.tmp"}));
    EXPECT_EQ(test_support::read_file(elsewhere / "ordner" / "text1.tmp"), "fremd");
    EXPECT_EQ(VerlinoSession::names_in(session.work()),
              (std::vector<std::string>{"replace.tmp", "text2.tmp", "text3.tmp"}));
  }
}

// Paths far beyond DOS's command tail, with blanks, list their folder; a path without a
// root lists the start folder's, though the job files lie elsewhere; a quoted path loses
// the blanks around it.
TEST(JobFolder, LongPathsAndPathsWithoutARootListTheirFolder) {
  VerlinoSession session({}, {}, {}, {.job_files = SessionSetup::JobFiles::beside});
  auto& terminal = session.terminal();
  ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
  const std::string here = session.work_dos();
  fs::create_directory(session.work() / "Akten");
  test_support::write_file(session.work() / "Akten" / "akte.txt", "a");
  fs::create_directory(session.work().parent_path() / "Akten");
  test_support::write_file(session.work().parent_path() / "Akten" / "oben.txt", "o");

  struct PathCase {
    std::string typed;
    std::string header;  // the path in header line 3: as typed, or as the line input keeps it
    std::string listed;  // DIR's line for the folder listed
    std::string entry;   // a file in it
  };
  std::vector<PathCase> cases;
  for (const std::size_t length : {101u, 150u, 250u}) {
    std::string name;
    while (here.size() + 1 + name.size() < length) name += "Ordner mit Blanks ";
    name.resize(length - here.size() - 2);
    name += 'x';
    const std::string entry = "drin-" + std::to_string(length) + ".txt";
    fs::create_directory(session.work() / name);
    test_support::write_file(session.work() / name / entry, "d");
    const std::string typed = here + "\\" + name;
    ASSERT_EQ(typed.size(), length);
    cases.push_back({typed, typed, " Verzeichnis von " + typed, entry});
  }
  cases.push_back({"Akten", "Akten", " Verzeichnis von " + here + "\\Akten", "akte.txt"});
  cases.push_back({"C:Akten", "C:Akten", " Verzeichnis von " + here + "\\Akten", "akte.txt"});
  cases.push_back({"..\\Akten", "..\\Akten",
                   " Verzeichnis von " + menu_test::dos_name(session.work().parent_path()) + "\\Akten",
                   "oben.txt"});
  cases.push_back({"\"  " + here + "\\Akten  \"", "  " + here + "\\Akten  ",
                   " Verzeichnis von " + here + "\\Akten", "akte.txt"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(path_typed(session, c.typed)) << terminal.dump();
    std::vector<std::string> job;
    std::istringstream in(test_support::read_file(session.jobs() / "text3.tmp"));
    std::string body;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      job.push_back(line);
      if (job.size() > 12) body += line + "\n";
    }
    ASSERT_GT(job.size(), 12u);
    EXPECT_EQ(job[2], "~G~Inhalt des Verzeichnisses  " + c.header);
    EXPECT_NE(body.find(c.listed + "\n"), std::string::npos) << body;
    EXPECT_NE(body.find(" " + c.entry + "\n"), std::string::npos) << body;
  }
  EXPECT_EQ(end_with_esc(session), 0);
}

// Without a printer, Enter writes the job's PDF into the start folder and names its whole
// path; where the start folder cannot be written, into $HOME.
TEST(JobFolder, WithoutAPrinterThePdfLandsInTheStartFolderElseInHome) {
  for (const bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "start folder writable" : "start folder not writable");
    test_support::TempFolder server;
    const std::string no_server = server.file("none.sock");
    SessionSetup setup{.job_files = SessionSetup::JobFiles::private_folder, .unprivileged = !writable};
    setup.env = {"CUPS_SERVER=" + no_server};
    VerlinoSession session({}, {}, {}, setup);
    session.use_real("zanprint");
    auto& terminal = session.terminal();
    ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
    terminal.send("\r");
    const fs::path pdf = (writable ? session.work() : session.home()) / "text3.pdf";
    const std::string line = "die Druckausgabe steht in " + pdf.string() + ".";
    // The key goes once the prompt stands below the line: one typed before is no answer.
    EXPECT_TRUE(terminal.wait_until(
        [&] {
          const std::string screen = screen_text(terminal);
          return screen.find(line) != std::string::npos &&
                 screen.find("Weiter mit beliebiger Taste") != std::string::npos;
        },
        20s))
        << line << "\n"
        << terminal.dump();
    EXPECT_TRUE(test_support::read_file(pdf).starts_with("%PDF-"));
    terminal.send("x");
    ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
    EXPECT_EQ(end_with_esc(session), 0);
    EXPECT_EQ(VerlinoSession::names_in(session.runtime_dir()), kNothing);
    EXPECT_EQ(VerlinoSession::names_in(writable ? session.home() : session.work()), kNothing);
  }
}

// Every end removes the private job folder: the normal end (exit 0), a break during the
// path input and a run-time error (each through the report, exit 1), an ending signal and
// a hang-up, also while a child runs (verlino ends by that signal).
TEST(JobFolder, EveryEndRemovesThePrivateJobFolder) {
  enum class End { esc, ctrl_c, run_time_error, sigterm, sighup, sigterm_during_preview };
  const struct {
    const char* what;
    End end;
    int exit_code;
  } cases[] = {
      {"Esc", End::esc, 0},
      {"Ctrl+C in the path input", End::ctrl_c, 1},
      {"a run-time error", End::run_time_error, 1},
      {"SIGTERM", End::sigterm, 128 + SIGTERM},
      {"SIGHUP", End::sighup, 128 + SIGHUP},
      {"SIGTERM during the preview", End::sigterm_during_preview, 128 + SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VerlinoSession session({}, {}, {}, {.job_files = SessionSetup::JobFiles::private_folder});
    session.use_real("zanview");
    auto& terminal = session.terminal();
    ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
    ASSERT_EQ(VerlinoSession::names_in(session.runtime_dir()).size(), 1u);
    int exit_code = -1;
    switch (c.end) {
      case End::esc: exit_code = end_with_esc(session); break;
      case End::ctrl_c:
        terminal.send("1abc\x03");
        ASSERT_TRUE(terminal.wait_for_text("*Unterbrochen*")) << terminal.dump();
        exit_code = answer_prompt(terminal);
        break;
      case End::run_time_error:
        // The function-key line still on when the menu is drawn again: error 5.
        terminal.send("1\x14\r");
        ASSERT_TRUE(terminal.wait_for_text("Unzulässiger Funktionsaufruf", 10s)) << terminal.dump();
        exit_code = answer_prompt(terminal);
        break;
      case End::sigterm:
      case End::sighup:
        terminal.signal(c.end == End::sigterm ? SIGTERM : SIGHUP);
        exit_code = terminal.wait_exit();
        break;
      case End::sigterm_during_preview:
        terminal.send("3");
        ASSERT_TRUE(terminal.wait_for_text("Seite 1 von", 10s)) << terminal.dump();
        terminal.signal(SIGTERM);
        exit_code = terminal.wait_exit();
        break;
    }
    EXPECT_EQ(exit_code, c.exit_code);
    EXPECT_EQ(VerlinoSession::names_in(session.runtime_dir()), kNothing);
    EXPECT_EQ(VerlinoSession::names_in(session.work()), kNothing);
  }
}

// A job folder that cannot be used is said on one line that names it, before anything else
// happens, and the program ends with exit code 1.
TEST(JobFolder, AJobFolderThatCannotBeUsedIsSaidAndEndsWithExit1) {
  test_support::TempFolder folder;
  test_support::write_file(folder / "datei", "x");
  for (const std::string& job_dir : {folder.file("fehlt"), folder.file("datei")}) {
    SCOPED_TRACE(job_dir);
    const test_support::Outcome r = test_support::run_program(
        {.argv = {VERLINO_PATH}, .cwd = folder.path(), .env = {"VERLINO_JOB_DIR=" + job_dir}});
    EXPECT_EQ(r.exit_code, 1) << r.describe();
    EXPECT_TRUE(r.err.starts_with("verlino: ") && r.err.find(job_dir) != std::string::npos) << r.describe();
    EXPECT_EQ(r.out, "") << "nothing drawn";
  }
}

}  // namespace
