// verlino's menu on a real terminal: the screen cell by cell, the keys and the command
// lines they run, the path input, the ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "menu/tests/verlino_session.h"
#include "platform/cp437/cp437.h"
#include "tests/support/temp_folder.h"

namespace {

using menu_test::ScreenModel;
using menu_test::VerlinoSession;
using namespace std::chrono_literals;

constexpr int kBlack = 0, kBlue = 1, kRed = 4, kGrey = 7, kYellow = 14, kWhite = 15;

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The menu for a listing path, as the layout rules of the screen place it: a path that
// does not fit behind the label starts a row of its own and pushes the options down.
ScreenModel expected_menu(const std::string& path_utf8) {
  ScreenModel screen(kBlack, kGrey);
  screen.put(1, 1, "           Verlino - Demo für ZANOPRESS", kWhite, kRed);
  screen.colours(1, 40, 39, kWhite, kRed);  // the author credit, up to column 78
  screen.colours(25, 1, 80, kWhite, kRed);  // the web line
  screen.put(3, 1, "            Inhaltsverzeichnis des aktuellen Pfades ausdrucken", kBlack, kGrey);
  screen.put(4, 1, "        " + repeat("─", 58) + "-", kBlack, kGrey);
  screen.put(6, 1, "   Aktueller Pfad =  ", kBlack, kGrey);
  const int length = static_cast<int>(cp437::from_utf8(path_utf8).size());
  int next = 7;
  if (length <= 57) {
    screen.put(6, 22, " " + path_utf8 + " ", kYellow, kBlue);
  } else {
    screen.put(7, 1, " " + path_utf8 + " ", kYellow, kBlue);
    next += (length + 2 + 79) / 80;
  }
  const char* options[] = {
      "        (1)       = Pfad ändern",
      "        (2)       = Drucker einrichten        ===> Programm MUtari.exe",
      "        (3)       = Druckvorschau             ===> Programm ZANview.exe",
      "        (Eingabe) = Start Drucken             ===> Programm ZANprint.exe",
      "        (Esc)     = Programm beenden",
  };
  for (int i = 0; i < 5; ++i) screen.put(next + 1 + i, 1, options[i], kBlack, kGrey);
  screen.put(next + 7, 1, "   Wähle die gewünschte Funktion (1), (2), (3), (Eingabe) oder (Esc)", kBlack,
             kGrey);
  screen.put(19, 1, repeat("═", 80), kBlack, kGrey);
  screen.put(21, 1, "   Hilfe:", kBlack, kGrey);
  screen.put(22, 1, "        (F1) - Anleitung zu Zanopress anzeigen (Druckvorschschau)", kBlack, kGrey);
  screen.put(23, 1, "        (F2) - Anleitung zu Zanopress ausdrucken (Datei ANLEIT.TXT)", kBlack, kGrey);
  return screen;
}

// The header lines of text1.tmp (and of text3.tmp) that carry no free wording.
void expect_header(const std::vector<std::string>& lines, const std::string& path_cp437) {
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], "$OEM");
  EXPECT_EQ(lines[1], "~>008~");
  EXPECT_EQ(lines[2], "~G~Inhalt des Verzeichnisses  " + path_cp437);
  EXPECT_EQ(lines[3], " ");
  EXPECT_EQ(lines[4], "~C~");
  EXPECT_EQ(lines[5], "Ausgedruckt am ~D~ um ~Z~ Uhr");
  EXPECT_TRUE(lines[6].starts_with("unter Verwendung des Zanopress-Systems")) << lines[6];
  EXPECT_EQ(lines[7], " ");
  EXPECT_TRUE(lines[9].starts_with("   ") && lines[9].size() > 3) << lines[9];
  EXPECT_TRUE(lines[10].starts_with("   ") && lines[10].find(" - ") != std::string::npos) << lines[10];
  EXPECT_EQ(lines[11], "~EC~");
}

// What the interpreter gets for every build: the listing of the path as DIR is to see it,
// then the join.
std::string build_commands(const std::string& dir_path_cp437) {
  return "dir " + dir_path_cp437 + " /O:GNE  > text2.tmp\ncopy text1.tmp + text2.tmp text3.tmp\n";
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(VerlinoMenu, FirstScreenCellByCellAndTheJobOfTheRoot) {
  VerlinoSession session;
  auto& terminal = session.terminal();
  ASSERT_TRUE(session.menu_waiting()) << terminal.dump();

  EXPECT_TRUE(expected_menu("C:\\").matches(terminal));
  EXPECT_TRUE(terminal.row_text(25).find("https://www.example.org") != std::string::npos)
      << terminal.row_text(25);
  for (int row = 8; row <= 12; ++row) EXPECT_EQ(terminal.cell(row, 19).ch, '=') << "row " << row;
  for (int row = 9; row <= 11; ++row)
    EXPECT_EQ(terminal.row_text(row).substr(46, 4), "===>") << "row " << row;
  const auto cursor = terminal.cursor();
  EXPECT_EQ(cursor.row, 23);
  EXPECT_EQ(cursor.column, 68);
  EXPECT_FALSE(cursor.visible) << "the cursor stays hidden until the first path input";

  // The job: the header, then the interpreter's listing of the root with its folders.
  const auto job = session.file_lines("text3.tmp");
  expect_header(job, "C:\\");
  std::string body;
  for (std::size_t i = 12; i < job.size(); ++i) body += lower(job[i]) + "\n";
  for (const char* folder : {"usr", "etc", "tmp"})
    EXPECT_NE(body.find(folder), std::string::npos) << folder << body;
  const auto header = session.file_lines("text1.tmp");
  EXPECT_EQ(header.size(), 12u);
  std::string header_bytes;
  for (const auto& line : header) header_bytes += line + "\r\n";
  EXPECT_EQ(test_support::read_file(session.work() / "text1.tmp"), header_bytes) << "each line ends in CR LF";
  // The interpreter's join: header, listing, one Ctrl-Z.
  EXPECT_EQ(test_support::read_file(session.work() / "text3.tmp"),
            header_bytes + test_support::read_file(session.work() / "text2.tmp") + "\x1A");
  EXPECT_EQ(session.commands(), build_commands("C:\\"));

  // Esc, no key: the farewell goes after its second, the job files with it.
  terminal.send("\x1b");
  ASSERT_TRUE(terminal.wait_for_text(14, "..... und Tschüß")) << terminal.dump();
  EXPECT_EQ(terminal.wait_exit(10s), 0);
  for (const char* name : {"text1.tmp", "text2.tmp", "text3.tmp", "replace.tmp"})
    EXPECT_FALSE(std::filesystem::exists(session.work() / name)) << name;
}

TEST(VerlinoMenu, KeysRunTheirCommandLinesAndOtherKeysOnlyRedraw) {
  VerlinoSession session;
  auto& terminal = session.terminal();
  ASSERT_TRUE(session.menu_waiting()) << terminal.dump();

  // Keys without an action come first in each batch: had one of them run anything or
  // left the menu, the log or the screen would show it before the key that acts.
  const std::string idle =
      "aZq04567890 \t\x03"
      "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~"
      "\x1b[24~"
      "\x1b[1;2P\x1b[H\x1b[F\x1b[5~\x1b[6~\x1b[2~\x1b[3~";
  struct KeyCase {
    const char* what;
    std::string keys;
    std::string logged;
    std::string command;  // as the interpreter gets it
  };
  const KeyCase cases[] = {
      {"2", "2", "mutari", "mutari.exe"},
      {"3", "3", "zanview text3.tmp", "zanview.exe text3.tmp"},
      {"Enter", "\r", "zanprint text3.tmp", "zanprint.exe text3.tmp"},
      {"F1", "\x1bOP", "zanview anleit.txt", "zanview.exe anleit.txt"},
      {"F2", "\x1bOQ", "zanprint anleit.txt", "zanprint.exe anleit.txt"},
      {"F1 in CSI form", "\x1b[11~", "zanview anleit.txt", "zanview.exe anleit.txt"},
      {"keypad 2", "\x1bOr", "mutari", "mutari.exe"},
      {"keypad 3", "\x1bOs", "zanview text3.tmp", "zanview.exe text3.tmp"},
      {"keypad Enter", "\x1bOM", "zanprint text3.tmp", "zanprint.exe text3.tmp"},
  };
  std::string log;
  std::string commands = build_commands("C:\\");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log += c.logged + "\n";
    commands += c.command + "\n";
    ASSERT_TRUE(session.run_stand_in(idle + c.keys, log)) << "log:\n" << session.log() << terminal.dump();
    EXPECT_EQ(session.commands(), commands);
    EXPECT_TRUE(expected_menu("C:\\").matches(terminal));
    EXPECT_FALSE(terminal.cursor().visible);
  }

  // The keypad's 1 asks for the path like the main 1.
  terminal.send("\x1bOq");
  ASSERT_TRUE(terminal.wait_for_text(17, "   Gib den neuen aktuellen Pfad ein")) << terminal.dump();
}

// Alt with a key, as terminals send it (ESC and the key), and characters whose code is a
// control code are no menu keys: none of them leaves the menu. Each comes right before the
// key 2 in the same write; had it ended the program, mutari would not have run.
TEST(VerlinoMenu, AltFormsAndControlCodeCharactersDoNothing) {
  VerlinoSession session;
  auto& terminal = session.terminal();
  ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"Alt+Enter", "\x1b\r"},
      {"Alt+Tab", "\x1b\t"},
      {"Alt+Backspace", "\x1b\x7f"},
      {"Ctrl+Alt+X", "\x1b\x18"},
      {"rxvt's Alt+Up", "\x1b\x1b[A"},
      {"rxvt's Alt+F3", "\x1b\x1b[13~"},
      {"Alt+ä", "\x1b\xc3\xa4"},
      {"Alt+x, Alt+1",
       "\x1bx\x1b"
       "1"},
      {"§ ¶ ← ♪ typed", "§¶←♪"},
  };
  std::string log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log += "mutari\n";
    ASSERT_TRUE(session.run_stand_in(c.bytes + "2", log)) << "log:\n" << session.log() << terminal.dump();
    EXPECT_TRUE(expected_menu("C:\\").matches(terminal));
  }

  // At the path prompt they are characters of the path: § does not erase the line as Ctrl+U
  // would, nor does ¶ switch the function-key line on as Ctrl+T would.
  // The menu was shown before the keys: the wait is for the one with the new path.
  terminal.send("1C:\\a§¶\r");
  const auto menu = expected_menu("C:\\a§¶");
  const std::string built = build_commands(cp437::from_utf8("C:\\a§¶"));
  EXPECT_TRUE(terminal.wait_until(
      [&] {
        return session.menu_shown() && terminal.cursor().visible && menu.matches(terminal) &&
               session.commands().ends_with(built);
      },
      10s))
      << menu.matches(terminal).message();
  EXPECT_EQ(session.commands().substr(session.commands().rfind("dir ")), built);

  // Esc twice at once is one Esc: the farewell, and the end.
  terminal.send("\x1b\x1b");
  ASSERT_TRUE(terminal.wait_for_text(14, "..... und Tschüß")) << terminal.dump();
  EXPECT_EQ(terminal.wait_exit(10s), 0);
  EXPECT_FALSE(std::filesystem::exists(session.work() / "text3.tmp"));
}

// A key typed ahead of the farewell, read along with the Esc, does not end its wait: the
// farewell stands its second before the program ends and deletes the job files.
TEST(VerlinoMenu, AKeyTypedAheadOfTheFarewellLeavesItsSecond) {
  VerlinoSession session;
  auto& terminal = session.terminal();
  ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
  const auto sent = std::chrono::steady_clock::now();
  terminal.send("\x1b\x1bx");  // Esc, then x, in one write
  ASSERT_TRUE(terminal.wait_for_text(14, "..... und Tschüß")) << terminal.dump();
  EXPECT_EQ(terminal.wait_exit(10s), 0);
  const auto shown_for = std::chrono::steady_clock::now() - sent;
  // 18 ticks are 989 ms.
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(shown_for).count(), 980);
  EXPECT_FALSE(std::filesystem::exists(session.work() / "text3.tmp"));
}

// One path input after another in one run: the prompt, the path on the menu, the header
// and the listing that it gives.
TEST(VerlinoMenu, PathInput) {
  VerlinoSession session;
  auto& terminal = session.terminal();
  ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
  std::filesystem::create_directory(session.work() / "Mein Ordner");
  std::filesystem::create_directory(session.work() / "Akten");
  test_support::write_file(session.work() / "Akten" / "a~b.txt", "x");

  const std::string path57 = "C:\\" + std::string(54, 'p');
  const std::string path58 = "C:\\" + std::string(55, 'q');
  const std::string path100 = "C:\\" + std::string(97, 'r');
  // A redirection at the end of a long path without a root: still only a name.
  const std::string redirect100 = std::string(89, 'v') + " >owned.txt";
  // A path without a root lists in the folder verlino was started in.
  const std::string here = session.work_dos() + "\\";
  struct PathCase {
    const char* what;
    std::string typed;
    std::string stored;    // UTF-8; ASCII here but for the umlaut case
    const char* listed;    // a name that the listing shows, lower case, or nullptr
    std::string dir_path;  // the path as DIR gets it; empty: as stored
  };
  const PathCase cases[] = {
      {"empty line: the start folder", "", "", "text1.tmp", session.work_dos()},
      {"57 characters still in row 6", path57, path57, nullptr, ""},
      {"58 characters from row 7", path58, path58, nullptr, ""},
      {"100 characters", path100, path100, nullptr, ""},
      {"quoted, blanks kept, quotes dropped", "  \"Mein Ordner\"  ", "Mein Ordner", "\\mein ordner\n",
       "\"" + here + "Mein Ordner\""},
      {"blanks around an unquoted path dropped", "   C:\\   ", "C:\\", "usr", ""},
      {"a comma is refused, then a good line", "C:\\A,B\rC:\\", "C:\\", "usr", ""},
      {"Ctrl+T twice before Enter; the listing's tilde doubled",
       "\x14\x14"
       "Akten",
       "Akten", "a~~b.txt", here + "Akten"},
      {"a tilde in the path stays single in the header", "C:\\~x", "C:\\~x", nullptr, ""},
      {"an umlaut", "C:\\Grüße", "C:\\Grüße", nullptr, ""},
      {"a redirection only names a path", "Mein Ordner >owned.txt", "Mein Ordner >owned.txt", nullptr,
       "\"" + here + "Mein Ordner >owned.txt\""},
      {"an appending redirection only names a path", "C:\\ >>owned.txt", "C:\\ >>owned.txt", nullptr,
       "\"C:\\ >>owned.txt\""},
      {"a pipe only names a path", "C:\\ | zanprint.exe text1.tmp", "C:\\ | zanprint.exe text1.tmp", nullptr,
       "\"C:\\ | zanprint.exe text1.tmp\""},
      {"a quote cannot end the quoting", "x\" >owned.txt \"", "x\" >owned.txt \"", nullptr,
       "\"" + here + "x\"\" >owned.txt \"\"\""},
      {"an input redirection only names a path", "<text1.tmp", "<text1.tmp", nullptr,
       "\"" + here + "<text1.tmp\""},
      {"100 bytes with a redirection, quoted", redirect100, redirect100, nullptr,
       "\"" + here + redirect100 + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    terminal.send("1");
    ASSERT_TRUE(terminal.wait_until([&] {
      const auto cursor = terminal.cursor();
      return cursor.row == 18 && cursor.column == 24 && cursor.visible;
    })) << terminal.dump();
    ScreenModel prompt(kBlack, kGrey);
    prompt.put(17, 1, "   Gib den neuen aktuellen Pfad ein", kBlack, kGrey);
    prompt.put(18, 22, "? ", kYellow, kBlue);
    EXPECT_TRUE(prompt.matches(terminal, {17, 18}));

    const auto refused = c.typed.find('\r');
    if (refused != std::string::npos) {
      terminal.send(c.typed.substr(0, refused + 1));
      ASSERT_TRUE(terminal.wait_for_text("Korrigieren Sie die Eingabe")) << terminal.dump();
      terminal.send(c.typed.substr(refused + 1) + "\r");
    } else {
      terminal.send(c.typed + "\r");
    }
    const ScreenModel menu = expected_menu(c.stored);
    ASSERT_TRUE(terminal.wait_until([&] { return session.menu_shown() && menu.matches(terminal); }, 10s))
        << menu.matches(terminal).message();
    EXPECT_TRUE(terminal.cursor().visible) << "visible from the first path input on";

    const std::string stored = cp437::from_utf8(c.stored);
    const std::string built = build_commands(c.dir_path.empty() ? stored : c.dir_path);
    const std::string commands = session.commands();
    EXPECT_TRUE(commands.ends_with(built)) << commands;
    expect_header(session.file_lines("text1.tmp"), stored);
    const auto job = session.file_lines("text3.tmp");
    expect_header(job, stored);
    EXPECT_GT(job.size(), 12u) << "the listing, or the interpreter's word that there is none";
    if (c.listed) {
      std::string body;
      for (std::size_t i = 12; i < job.size(); ++i) body += lower(job[i]) + "\n";
      EXPECT_NE(body.find(c.listed), std::string::npos) << body;
    }
  }
  // No path could redirect the listing, feed it or start a program.
  EXPECT_FALSE(std::filesystem::exists(session.work() / "owned.txt"));
  EXPECT_FALSE(std::filesystem::exists(session.work() / "Mein Ordner" / "owned.txt"));
  EXPECT_EQ(session.log(), "");
}

// Paths as a Linux user types them, each listed by the real interpreter: DOS and host
// styles, blanks, DIR's switches after the path, a wildcard, a redirection that only
// names, a folder that is not there. Nothing but the job files appears in the working
// folder.
TEST(VerlinoMenu, PathsAsALinuxUserTypesThem) {
  VerlinoSession session;
  auto& terminal = session.terminal();
  ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
  const std::filesystem::path daten = session.work().parent_path() / "Daten";
  std::filesystem::create_directories(daten / "Mein Ordner");
  test_support::write_file(daten / "oben.dat", "o");
  test_support::write_file(daten / "Mein Ordner" / "eins.txt", "1");
  test_support::write_file(session.work() / "notiz.txt", "n");
  test_support::write_file(session.work() / "notiz.doc", "n");
  const std::string dos_daten = menu_test::dos_name(daten);
  const std::string host_daten = daten.string();

  struct PathCase {
    std::string typed;                // ASCII: typed and stored alike
    std::string dir_path;             // the path as DIR gets it
    std::vector<std::string> listed;  // lines of the listing (a line's end where it names an entry)
    std::vector<std::string> absent;  // what the listing must not hold
  };
  const PathCase cases[] = {
      {dos_daten + "\\Mein Ordner",
       "\"" + dos_daten + "\\Mein Ordner\"",
       {" Verzeichnis von " + dos_daten + "\\Mein Ordner", " eins.txt"},
       {" oben.dat"}},
      {host_daten + "/Mein Ordner",
       "\"" + host_daten + "/Mein Ordner\"",
       {" Verzeichnis von " + dos_daten + "\\Mein Ordner", " eins.txt"},
       {}},
      {"/etc", "\"/etc\"", {" Verzeichnis von C:\\etc", " passwd"}, {"Schalter"}},
      {dos_daten + " /S",
       dos_daten + " /S",
       {" Verzeichnis von " + dos_daten, " oben.dat", " Verzeichnis von " + dos_daten + "\\Mein Ordner",
        " eins.txt", "     Anzahl der angezeigten Dateien:", "        2 Datei(en)"},
       {}},
      {"/etc /S",
       "\"/etc\" /S",
       {" Verzeichnis von C:\\etc", " passwd", " Verzeichnis von C:\\etc\\",
        "     Anzahl der angezeigten Dateien:"},
       {"Schalter"}},
      {"*.txt", session.work_dos() + "\\*.txt", {" notiz.txt"}, {" notiz.doc", " text1.tmp"}},
      {"C:\\ > x.txt", "\"C:\\ > x.txt\"", {" Verzeichnis von C:\\", "Datei nicht gefunden"}, {" etc"}},
      {"C:\\gibt es nicht",
       "\"C:\\gibt es nicht\"",
       {" Verzeichnis von C:\\", "Datei nicht gefunden"},
       {" etc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    terminal.send("1");
    ASSERT_TRUE(terminal.wait_until([&] {
      return terminal.cursor().row == 18 && terminal.cursor().column == 24;
    })) << terminal.dump();
    const std::string before = session.commands();
    terminal.send(c.typed + "\r");
    ASSERT_TRUE(terminal.wait_until(
        [&] { return session.commands().size() > before.size() && session.menu_shown(); }, 10s))
        << terminal.dump();
    EXPECT_EQ(session.commands().substr(before.size()), build_commands(c.dir_path));
    const auto job = session.file_lines("text3.tmp");
    expect_header(job, c.typed);
    std::string body;
    for (std::size_t i = 12; i < job.size(); ++i) body += job[i] + "\n";
    for (const std::string& line : c.listed) {
      const bool at_end =
          line.starts_with(" ") && !line.starts_with("  ") && !line.starts_with(" Verzeichnis");
      EXPECT_NE(body.find(at_end ? line + "\n" : line), std::string::npos) << line << "\n" << body;
    }
    for (const std::string& text : c.absent)
      EXPECT_EQ(body.find(text + "\n"), std::string::npos) << text << "\n" << body;
  }
  EXPECT_EQ(VerlinoSession::names_in(session.work()),
            (std::vector<std::string>{"notiz.doc", "notiz.txt", "text1.tmp", "text2.tmp", "text3.tmp"}));
  EXPECT_FALSE(std::filesystem::exists("/x.txt"));
}

// The ways out that leave the job files: a break and a run-time error, each with its
// report and the prompt for a key, then exit code 1, which tells a script that the run
// failed.
TEST(VerlinoMenu, BreaksAndErrorsEndWithReportAndKeepTheJob) {
  struct EndCase {
    const char* what;
    std::string keys;
    const char* report;
    const char* removed_first;      // a job file taken away before the keys, or nullptr
    std::string header_path;        // the path that text1.tmp names at the end
    std::string commands;           // what the interpreter got after the start's build
    std::vector<std::string> kept;  // the job files left at the end
  };
  const std::vector<std::string> all = {"text1.tmp", "text2.tmp", "text3.tmp"};
  const EndCase cases[] = {
      {"Ctrl+C while typing", "1abc\x03", "*Unterbrochen*", nullptr, "C:\\", "", all},
      {"key line still on at the next draw",
       "1\x14"
       "C:\\\r",
       "Unzulässiger Funktionsaufruf", nullptr, "C:\\", build_commands("C:\\"), all},
      // The clean-up stops at the missing file; the one after it stays.
      {"a job file gone before Esc", "\x1b", "Datei nicht gefunden", "text2.tmp", "C:\\", "", {"text3.tmp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VerlinoSession session;
    auto& terminal = session.terminal();
    ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
    if (c.removed_first) std::filesystem::remove(session.work() / c.removed_first);
    terminal.send(c.keys);
    ASSERT_TRUE(terminal.wait_for_text(c.report)) << terminal.dump();
    ASSERT_TRUE(terminal.wait_for_text("Beliebige Taste zum Fortsetzen drücken")) << terminal.dump();
    EXPECT_TRUE(terminal.running()) << "the prompt waits for a key";
    // Keys typed during the prompt's short pause do not answer it: press until one does.
    int exit_code = -1;
    for (int tries = 0; tries < 50 && exit_code == -1; ++tries) {
      terminal.send("x");
      exit_code = terminal.wait_exit(200ms);
    }
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(session.commands(), build_commands("C:\\") + c.commands);
    for (const auto& name : all) {
      const bool kept = std::find(c.kept.begin(), c.kept.end(), name) != c.kept.end();
      EXPECT_EQ(std::filesystem::exists(session.work() / name), kept) << name;
    }
    if (std::filesystem::exists(session.work() / "text1.tmp")) {
      EXPECT_EQ(session.file_lines("text1.tmp").at(2), "~G~Inhalt des Verzeichnisses  " + c.header_path);
    }
    EXPECT_FALSE(std::filesystem::exists(session.work() / "owned.txt"));
  }
}

// The processes whose parent is `pid`, from /proc.
std::vector<int> children_of(int pid) {
  std::vector<int> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = test_support::read_file(entry.path() / "stat");
    const auto paren = stat.rfind(')');
    if (paren == std::string::npos) continue;
    // after ") " come the state and the parent's id
    std::istringstream fields(stat.substr(paren + 2));
    char state = 0;
    int parent = 0;
    if (fields >> state >> parent && parent == pid) children.push_back(std::stoi(name));
  }
  return children;
}

// A signal that ends verlino (SIGTERM, SIGHUP, an alarm, any other) while the preview runs:
// it goes on to the previewer, which puts the terminal back and ends; then verlino ends by
// the same signal, the terminal's modes as they were before it started.
TEST(VerlinoMenu, AnEndingSignalDuringThePreviewEndsThePreviewFirst) {
  for (const int signo : {SIGTERM, SIGHUP, SIGALRM, SIGUSR1, SIGRTMIN}) {
    SCOPED_TRACE(signo);
    VerlinoSession session(
        {"/bin/sh", "-c", "stty -g > before; \"$VERLINO\"; echo $? > status; stty -g > after"});
    auto& terminal = session.terminal();
    session.use_real("zanview");
    ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
    terminal.send("3");
    ASSERT_TRUE(terminal.wait_for_text(25, "Seite 1 von")) << terminal.dump();
    // sh - verlino - the interpreter - zanview
    const std::vector<int> verlino = children_of(terminal.pid());
    ASSERT_EQ(verlino.size(), 1u);
    const std::vector<int> interpreter = children_of(verlino[0]);
    ASSERT_EQ(interpreter.size(), 1u);
    const std::vector<int> viewer = children_of(interpreter[0]);
    ASSERT_EQ(viewer.size(), 1u);
    ASSERT_EQ(kill(verlino[0], signo), 0);
    ASSERT_TRUE(terminal.wait_until([&] {
      return !test_support::read_file(session.work() / "after").empty();
    })) << terminal.dump();
    EXPECT_EQ(test_support::read_file(session.work() / "status"), std::to_string(128 + signo) + "\n");
    EXPECT_EQ(test_support::read_file(session.work() / "after"),
              test_support::read_file(session.work() / "before"));
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(viewer[0]))) << "the previewer still runs";
    EXPECT_EQ(terminal.wait_exit(), 0);
  }
}

// Esc after a path input: the farewell with the cursor visible, and a key pressed during
// it goes to the shell that started verlino.
TEST(VerlinoMenu, FarewellLeavesTheKeyToTheShell) {
  // The shell takes one byte as it stands in the terminal's queue, without a line end.
  // verlino runs here as a user starts it, with no COMSPEC: the interpreter beside it.
  const std::string shell =
      "unset COMSPEC; \"$VERLINO\"; rc=$?; "
      "k=$(dd bs=1 count=1 2>/dev/null); echo \"shell: $k rc=$rc\"";
  VerlinoSession session({"/bin/sh", "-c", shell});
  auto& terminal = session.terminal();
  ASSERT_TRUE(session.menu_waiting()) << terminal.dump();
  terminal.send("1C:\\\r");
  ASSERT_TRUE(terminal.wait_until([&] { return session.menu_shown() && terminal.cursor().visible; }))
      << terminal.dump();

  terminal.send("\x1b");
  ASSERT_TRUE(terminal.wait_for_text(14, "..... und Tschüß")) << terminal.dump();
  ScreenModel farewell(kWhite, kBlack);
  farewell.colours(8, 8, 53, kWhite, kBlack);
  farewell.colours(10, 8, 51, kWhite, kBlack);
  farewell.put(14, 32, "..... und Tschüß", kWhite, kBlack);
  // The farewell may reach the terminal in more than one read: wait for all of it.
  EXPECT_TRUE(terminal.wait_until([&] { return bool(farewell.matches(terminal)); }))
      << farewell.matches(terminal).message();
  EXPECT_NE(terminal.cell(8, 8).ch, ' ');
  EXPECT_NE(terminal.cell(8, 60).ch, ' ') << "53 characters from column 8";
  EXPECT_NE(terminal.row_text(8).find("https://www.example.org"), std::string::npos);
  EXPECT_NE(std::string("-=").find(static_cast<char>(terminal.cell(10, 8).ch)), std::string::npos);
  EXPECT_NE(std::string("-=").find(static_cast<char>(terminal.cell(10, 58).ch)), std::string::npos)
      << "51 characters framed by dashes and equals signs";
  const auto cursor = terminal.cursor();
  EXPECT_EQ(cursor.row, 15);
  EXPECT_EQ(cursor.column, 1);
  EXPECT_TRUE(cursor.visible);

  terminal.send("x");
  ASSERT_TRUE(terminal.wait_for_text("shell: x rc=0")) << terminal.dump();
  EXPECT_EQ(terminal.wait_exit(10s), 0);
  for (const char* name : {"text1.tmp", "text2.tmp", "text3.tmp"})
    EXPECT_FALSE(std::filesystem::exists(session.work() / name)) << name;
  EXPECT_EQ(session.commands(), "");
  // The farewell stays on the screen above the shell's line.
  for (const int row : {8, 10}) EXPECT_NE(terminal.cell(row, 8).ch, ' ') << "row " << row;
  EXPECT_TRUE(terminal.row_text(14).starts_with(std::string(31, ' ') + "..... und Tschüß"))
      << terminal.dump();
}

}  // namespace
