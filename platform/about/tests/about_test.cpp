// Every program answers --help and --version (the interpreter /?) with German text on
// standard output and exit code 0, and does nothing else: no file in the current folder,
// no terminal set up, no window (mutari without a display).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

using test_support::run_program;

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct Case {
  const char* program;
  const char* path;
  const char* option;
  std::string starts;            // what the answer begins with
  std::vector<std::string> has;  // and holds further on
};

TEST(About, HelpAndVersionAnswerInGermanAndDoNothingElse) {
  const std::string version = std::string(" Version ") + VERLINO_VERSION + "\n";
  const Case cases[] = {
      {"verlino", VERLINO_PATH, "--help", "Aufruf: verlino\n", {"--version", "Menü", "COMSPEC"}},
      {"verlino", VERLINO_PATH, "--version", "verlino" + version, {"Inhaltsverzeichnisse drucken"}},
      {"zanview",
       ZANVIEW_PATH,
       "--help",
       "Aufruf: zanview DATEI\n",
       {"--version", "Esc oder q beendet die Vorschau"}},
      {"zanview", ZANVIEW_PATH, "--version", "zanview" + version, {"Druckvorschau"}},
      {"zanprint", ZANPRINT_PATH, "--help", "Aufruf: zanprint DATEI\n", {"--pdf", "--check", "text3.pdf"}},
      {"zanprint", ZANPRINT_PATH, "--version", "zanprint" + version, {"Druckprogramm"}},
      {"mutari", MUTARI_PATH, "--help", "Aufruf: mutari\n", {"--version", "Druckeinrichtung", "DISPLAY"}},
      {"mutari", MUTARI_PATH, "--version", "mutari" + version, {"Druckereinrichtung"}},
      // The interpreter is a DOS program: its usage in CP437 with CR LF, as DIR writes.
      {"command.com",
       COMMAND_COM_PATH,
       "/?",
       "Startet den Befehlsinterpreter von verlino.\r\n",
       {"COMMAND [/C Befehlszeile]\r\n", "f\x81hrt die Befehlszeile aus"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.option);
    test_support::TempFolder folder;
    const auto answer = run_program({.argv = {c.path, c.option},
                                     .cwd = folder.path(),
                                     .env = {"HOME=" + folder.path().string()},
                                     .unset_env = {"DISPLAY"}});
    EXPECT_EQ(answer.exit_code, 0) << answer.err;
    EXPECT_TRUE(answer.out.starts_with(c.starts)) << answer.out;
    if (std::string(c.option) == "--help") {
      const std::string footer = std::string("\n\nMehr in der Handbuchseite: man ") + c.program + "\n";
      EXPECT_TRUE(answer.out.ends_with(footer)) << answer.out;
      EXPECT_EQ(occurrences(answer.out, "Mehr in der Handbuchseite"), 1u) << answer.out;
      EXPECT_EQ(occurrences(answer.out, "  --help "), 1u) << answer.out;
      // One table of options: every option's text starts in the same column.
      std::set<std::size_t> columns;
      std::istringstream lines(answer.out);
      for (std::string line; std::getline(lines, line);)
        if (line.starts_with("  --")) columns.insert(line.find_first_not_of(' ', line.find("  ", 4)));
      EXPECT_EQ(columns.size(), 1u) << answer.out;
    }
    for (const std::string& text : c.has)
      EXPECT_NE(answer.out.find(text), std::string::npos) << text << " in\n" << answer.out;
    EXPECT_EQ(answer.out.find('\x1b'), std::string::npos) << "no terminal control: " << answer.out;
    EXPECT_EQ(answer.err, "");
    EXPECT_EQ(folder.names(), std::vector<std::string>{}) << "a file written in the current folder";
  }
}

// Only the option alone is answered: anything else keeps its old meaning.
TEST(About, OtherArgumentsKeepTheirMeaning) {
  test_support::TempFolder folder;
  const auto two = run_program({.argv = {ZANVIEW_PATH, "--help", "x"}, .cwd = folder.path()});
  EXPECT_EQ(two.exit_code, 2) << "zanview takes one file: " << two.out << two.err;
  EXPECT_EQ(two.out, "");
  const auto missing =
      run_program({.argv = {ZANPRINT_PATH, "--pdf", "aus.pdf", "--help"}, .cwd = folder.path()});
  EXPECT_EQ(missing.exit_code, 1) << missing.out << missing.err;
  EXPECT_NE(missing.err.find("--help nicht gefunden"), std::string::npos) << missing.err;
  const auto mutari =
      run_program({.argv = {MUTARI_PATH, "--hilfe"}, .cwd = folder.path(), .unset_env = {"DISPLAY"}});
  EXPECT_EQ(mutari.exit_code, 1) << "mutari ignores its arguments and needs a display";
  EXPECT_NE(mutari.err.find("Keine grafische Anzeige"), std::string::npos) << mutari.err;
}

}  // namespace
