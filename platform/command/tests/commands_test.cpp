// TYPE, DEL, REN, ECHO, the redirections with their devices, and the help of every command,
// each as a table over a small fixture folder: standard output, the files afterwards and
// the exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "platform/command/tests/interpreter_run.h"

namespace command_test {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* command;
  int exit_code;
  std::string out;
  std::map<std::string, std::string> files;  // everything in the folder afterwards
  std::string err = "";
  std::string input = "";
};

class CommandsTest : public ::testing::Test {
 protected:
  // Runs each case in a fresh copy of the fixture that `make` builds.
  template <typename Make>
  void check(const std::vector<Case>& cases, Make make) {
    for (const Case& c : cases) {
      TempFolder temp;
      make(temp.path());
      const Result r = run(temp.path(), c.command, c.input);
      EXPECT_EQ(r.exit_code, c.exit_code) << c.command << "\n" << r.err;
      EXPECT_EQ(r.out, c.out) << c.command;
      EXPECT_EQ(r.err, c.err) << c.command;
      EXPECT_EQ(files_in(temp.path()), c.files) << c.command;
    }
  }
};

TEST_F(CommandsTest, Type) {
  const std::string text = "eins\r\nzwei\x1Anicht";
  const std::map<std::string, std::string> files = {{"a.txt", text}};
  check(
      {
          {"type a.txt", 0, "eins\r\nzwei", files},  // a text ends at its Ctrl-Z
          {"TYPE A.TXT", 0, "eins\r\nzwei", files},
          {"type nul", 0, "", files},
          {"type con", 0, "getippt", files, "",
           "getippt\x1A"
           "danach"},
          {"type CON:", 0, "bis zum Ende", files, "", "bis zum Ende"},
          {"type fehlt.txt", 1, "", files, "Datei nicht gefunden\r\n"},
          {"type *.txt", 1, "", files, "Ung\x81ltiger Dateiname\r\n"},
          {"type a.txt/x", 1, "", files, "Ung\x81ltiger Schalter - x\r\n"},  // the switch touches the name
      },
      [&](const fs::path& dir) { write_file(dir / "a.txt", text); });
}

TEST_F(CommandsTest, DelMatchesAsDosDoes) {
  auto make = [](const fs::path& dir) {
    for (const char* name : {"a.txt", "ab.txt", "abc.txt", "b.doc", "c"}) write_file(dir / name, name);
    fs::create_directory(dir / "sub");
    write_file(dir / "sub" / "x.txt", "x");
  };
  const std::map<std::string, std::string> all = {
      {"a.txt", "a.txt"}, {"ab.txt", "ab.txt"}, {"abc.txt", "abc.txt"},
      {"b.doc", "b.doc"}, {"c", "c"},           {"sub/x.txt", "x"}};
  auto without = [&](std::initializer_list<const char*> gone) {
    auto left = all;
    for (const char* g : gone) left.erase(g);
    return left;
  };
  check(
      {
          {"del a?.txt", 0, "", without({"a.txt", "ab.txt"})},  // "?" at the end: one character or none
          {"del ??.*", 0, "", without({"a.txt", "ab.txt", "b.doc", "c"})},
          {"del *.", 0, "", without({"c"})},                                // names without an extension
          {"del a*b.txt", 0, "", without({"a.txt", "ab.txt", "abc.txt"})},  // "*" takes the rest of its part
          {"del sub\\*.txt", 0, "", without({"sub/x.txt"})},
          {"del A.TXT", 0, "", without({"a.txt"})},
          {"del ?.txt/p", 1, "", all, "Ung\x81ltiger Schalter - p\r\n"},
          {"del fehlt.txt", 1, "", all, "Datei nicht gefunden\r\n"},
      },
      make);
}

TEST_F(CommandsTest, RenMapsNamesAndRefusesTwoForOne) {
  auto make = [](const fs::path& dir) {
    write_file(dir / "a.txt", "1");
    write_file(dir / "b.txt", "2");
    write_file(dir / "c.doc", "3");
  };
  const std::map<std::string, std::string> fixture = {{"a.txt", "1"}, {"b.txt", "2"}, {"c.doc", "3"}};
  const std::string duplicate = "Doppelter Dateiname oder Datei nicht gefunden\r\n";
  check(
      {
          {"ren *.txt *.bak", 0, "", {{"a.bak", "1"}, {"b.bak", "2"}, {"c.doc", "3"}}},
          {"ren a.txt *.bak", 0, "", {{"a.bak", "1"}, {"b.txt", "2"}, {"c.doc", "3"}}},
          {"ren ?.txt ?x.*", 0, "", {{"ax.txt", "1"}, {"bx.txt", "2"}, {"c.doc", "3"}}},
          {"ren *.* *.txt", 0, "", {{"a.txt", "1"}, {"b.txt", "2"}, {"c.txt", "3"}}},
          {"ren c.doc *.", 0, "", {{"a.txt", "1"}, {"b.txt", "2"}, {"c", "3"}}},
          {"ren ?.txt x.*", 1, "", fixture, duplicate},  // two files, one name: none renamed
          {"ren c.doc A.TXT", 1, "", fixture, duplicate},
          {"ren *.xyz *.abc", 1, "", fixture, duplicate},
      },
      make);
}

TEST_F(CommandsTest, RedirectionsAndTheirDevices) {
  TempFolder outside;
  write_file(outside / "ziel.txt", "draussen");
  auto make = [&](const fs::path& dir) {
    write_file(dir / "a.txt", "alt\r\n");
    fs::create_symlink(outside / "ziel.txt", dir / "link.txt");
    fs::create_symlink(outside / "neu.txt", dir / "leer.txt");  // a link to nothing
    ASSERT_EQ(mkfifo((dir / "rohr").c_str(), 0600), 0);         // no reader: an open would wait
  };
  std::map<std::string, std::string> fixture = {
      {"a.txt", "alt\r\n"}, {"link.txt", "-> ziel.txt"}, {"leer.txt", "-> neu.txt"}, {"rohr", "(pipe)"}};
  auto with = [&](const std::string& name, const std::string& bytes) {
    auto files = fixture;
    files[name] = bytes;
    return files;
  };
  const std::string refused = "Zugriff verweigert\r\n";
  check(
      {
          {"echo hallo > x.txt", 0, "", with("x.txt", "hallo \r\n")},  // the blank before ">" stays
          {"echo hallo>x.txt", 0, "", with("x.txt", "hallo\r\n")},
          {"echo neu>>a.txt", 0, "", with("a.txt", "alt\r\nneu\r\n")},
          {"echo hallo>con", 0, "hallo\r\n", fixture},
          {"type a.txt > CON", 0, "alt\r\n", fixture},
          {"type con > x.txt", 0, "", with("x.txt", "getippt"), "", "getippt"},
          {"cat < con", 0, "vom Eingang", fixture, "", "vom Eingang"},
          {"echo x>nul", 0, "", fixture},
          {"echo x>prn", 0, "", with("prn", "x\r\n")},  // other device names are file names
          {"echo x>link.txt", 1, "", fixture, refused},
          {"echo x>>link.txt", 1, "", fixture, refused},
          {"echo x>leer.txt", 1, "", fixture, refused},
          {"echo x>rohr", 1, "", fixture, refused},
          {"echo x>c:\\dev\\null", 1, "", fixture, refused},
          {"echo x>fehlt\\x.txt", 1, "", fixture, "Pfad nicht gefunden\r\n"},
          {"echo x>>fehlt\\x.txt", 1, "", fixture, "Pfad nicht gefunden\r\n"},
          {"echo x>*.txt", 1, "", fixture, "Ung\x81ltiger Dateiname\r\n"},
          {"cat < fehlt.txt", 1, "", fixture, "Datei nicht gefunden\r\n"},
      },
      make);
  EXPECT_EQ(read_file(outside / "ziel.txt"), "draussen");
  EXPECT_FALSE(fs::exists(outside / "neu.txt"));
}

// HELP lists every internal command with its line; "NAME /?" and "HELP NAME" show the same
// help, which begins with that line.
TEST_F(CommandsTest, HelpOnEveryInternalCommand) {
  TempFolder temp;
  const Result list = run(temp.path(), "help");
  ASSERT_EQ(list.exit_code, 0) << list.err;
  const std::vector<std::string> lines = lines_of(list.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Weitere Informationen zu einem Befehl mit HELP Befehl oder Befehl /?.");
  std::vector<std::string> names;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    ASSERT_GT(line.size(), 9u) << line;
    std::string name = line.substr(0, line.find(' '));
    names.push_back(name);
    const std::string summary = line.substr(9);
    for (const std::string& asked : {name + " /?", name + "/?", "help " + name}) {
      const Result r = run(temp.path(), asked);
      EXPECT_EQ(r.exit_code, 0) << asked;
      EXPECT_TRUE(r.out.starts_with(summary + "\r\n\r\n")) << asked << "\n" << r.out;
      EXPECT_NE(r.out.find("\r\n" + name), std::string::npos) << asked << ": its usage names it\n" << r.out;
    }
    EXPECT_EQ(run(temp.path(), name + " /?").out, run(temp.path(), "help " + name).out) << name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"CD", "CHDIR", "CLS", "COPY", "DEL", "DIR", "ECHO", "ERASE",
                                             "EXIT", "HELP", "MD", "MKDIR", "RD", "REN", "RENAME", "RMDIR",
                                             "SET", "TYPE", "VER"}));
  EXPECT_EQ(run(temp.path(), "help cd /?").out, run(temp.path(), "help help").out) << "HELP's own help";
  // "/?" shows the help and does nothing else.
  write_file(temp / "a.txt", "a");
  EXPECT_EQ(run(temp.path(), "del a.txt /?").exit_code, 0);
  EXPECT_EQ(run(temp.path(), "dir *.txt/?").out, run(temp.path(), "help dir").out);
  EXPECT_TRUE(fs::exists(temp / "a.txt"));
  const Result unknown = run(temp.path(), "help format");
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_EQ(unknown.err, "Keine Hilfe zu diesem Befehl - format\r\n");
  // The interpreter's own usage.
  const Result usage = run_shell(temp.path(), "\"$COMMAND_COM\" /?");
  EXPECT_EQ(usage.exit_code, 0);
  EXPECT_TRUE(usage.out.starts_with("Startet den Befehlsinterpreter")) << usage.out;
  EXPECT_NE(usage.out.find("HELP"), std::string::npos) << usage.out;
}

}  // namespace
}  // namespace command_test
