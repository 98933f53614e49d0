// The command line: quoting, redirection, pipes, program search and exit codes, seen
// through a program that prints the arguments it gets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/command/tests/interpreter_run.h"

namespace command_test {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary folder, since GoogleTest builds a new fixture object per test.
// The rows of a case table inside one test share that folder, so a later row sees the files an
// earlier one made, renamed or deleted.
class SyntaxTest : public ::testing::Test {
 protected:
  const fs::path& dir() const { return temp_.path(); }
  // Names directly in the folder, dot files and subfolders included. Directory iteration has no
  // fixed order, so the names are sorted by byte: ".versteckt" comes before "a.txt", and
  // "Eins.txt" before "zwei.txt".
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  TempFolder temp_;
};

// args_probe prints each argument in brackets on a line of its own, so the expected text shows
// where arguments begin and end. Inside quotes a doubled quote stands for one: "x""" arrives as
// x". Quotes in mid-word join rather than split, so a"b c"d is the single argument ab cd.
TEST_F(SyntaxTest, QuotesMakeOnePlainArgument) {
  const struct {
    const char* line;
    const char* arguments;
  } cases[] = {
      {R"(args_probe "a > b" "c<d" "e|f")", "[a > b]\n[c<d]\n[e|f]\n"},
      {R"(args_probe "say ""hi""" "x""")", "[say \"hi\"]\n[x\"]\n"},
      {R"(args_probe a"b c"d)", "[ab cd]\n"},
      {"args_probe \"\" x\t\ty", "[]\n[x]\n[y]\n"},
      {R"(args_probe /x "/y" a/b)", "[/x]\n[/y]\n[a/b]\n"},
      {R"(args_probe %PATH% 50%)", "[%PATH%]\n[50%]\n"},
      {R"(args_probe "open)", "[open]\n"},  // an unclosed run ends with the line
  };
  for (const auto& c : cases) {
    const Result r = run(dir(), c.line);
    EXPECT_EQ(r.exit_code, 0) << c.line << "\n" << r.err;
    EXPECT_EQ(r.out, c.arguments) << c.line;
  }
  EXPECT_EQ(files(), std::vector<std::string>{}) << "a quoted > < | made a file";
}

// The order of the rows matters for out.txt: the first writes [x], the second replaces it with
// [eins], and the third appends [zwei] to that. The last row names in.txt only to have a file to
// compare; its real check is that no file called nul appears.
TEST_F(SyntaxTest, RedirectionsAndPipes) {
  write_file(dir() / "in.txt", "von der Datei\n");
  const struct {
    const char* line;
    const char* file;
    std::string content;
  } cases[] = {
      {"args_probe x>out.txt", "out.txt", "[x]\n"},
      {"args_probe eins > out.txt", "out.txt", "[eins]\n"},
      {"args_probe zwei >> out.txt", "out.txt", "[eins]\n[zwei]\n"},
      {"> \"mit blank.txt\" args_probe y", "mit blank.txt", "[y]\n"},
      {"cat < in.txt > out2.txt", "out2.txt", "von der Datei\n"},
      {"copy missing.txt x.txt 2>err.txt", "err.txt", "Datei nicht gefunden - missing.txt\r\n"},
      {"echo hallo welt| cat > piped.txt", "piped.txt", "hallo welt\r\n"},
      {"echo hallo > nul", "in.txt", "von der Datei\n"},
  };
  for (const auto& c : cases) {
    const Result r = run(dir(), c.line);
    EXPECT_EQ(read_file(dir() / c.file), c.content) << c.line << "\n" << r.err;
  }
  EXPECT_FALSE(fs::exists(dir() / "nul"));
}

// args_probe would print its brackets if it were started, so empty output shows that the whole
// line is refused before either side of a pipe runs.
TEST_F(SyntaxTest, SyntaxErrorsRunNothing) {
  for (const char* line : {"args_probe x >", "args_probe x |", "| args_probe x", "args_probe <"}) {
    const Result r = run(dir(), line);
    EXPECT_EQ(r.exit_code, 1) << line;
    EXPECT_EQ(r.out, "") << line;
    EXPECT_NE(r.err.find("Syntaxfehler"), std::string::npos) << line;
  }
}

TEST_F(SyntaxTest, ProgramsAreFoundAsDosNamesAndPassOnTheirExitCode) {
  write_file(dir() / "tool.exe", "#!/bin/sh\necho tool \"$@\"\n");
  // The host starts a script only with its execute bit set. data.exe is not given one here, which
  // is what its row depends on.
  fs::permissions(dir() / "tool.exe", fs::perms::owner_all);
  write_file(dir() / "data.exe", "not a program");
  const struct {
    const char* line;
    int exit_code;
    const char* out;
  } cases[] = {
      {"args_probe.exe eins", 0, "[eins]\n"},  // NAME.EXE as the host's NAME, along PATH
      {"ARGS_PROBE zwei", 0, "[zwei]\n"},      // without regard to case
      {"tool drei", 0, "tool drei\n"},         // NAME as NAME.EXE in the current directory
      {"TOOL.EXE", 0, "tool\n"},
      {"sh -c \"exit 3\"", 3, ""},
      {"keinprogramm", 1, ""},
      {"data", 1, ""},  // not executable: not a program
      {"type fehlt.txt", 1, ""},
  };
  for (const auto& c : cases) {
    const Result r = run(dir(), c.line);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.line << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.line;
  }
  // Compared whole, so the message must be the only thing on the error stream.
  EXPECT_EQ(run(dir(), "keinprogramm").err, "Befehl oder Dateiname nicht gefunden\r\n");
}

TEST_F(SyntaxTest, SmallInternalCommands) {
  fs::create_directory(dir() / "Unter");
  write_file(dir() / "t.txt", std::string{"eins\r\nzwei\x1Anicht"});
  // The blanks after the command name and at the end of the line are dropped, those between the
  // words kept.
  EXPECT_EQ(run(dir(), "echo   Hallo   Welt  ").out, "Hallo   Welt\r\n");
  EXPECT_EQ(run(dir(), "echo.").out, "\r\n");
  EXPECT_EQ(run(dir(), "ECHO").out, "ECHO ist eingeschaltet\r\n");
  // TYPE stops at the byte 0x1A, the DOS end-of-file mark, so "nicht" is not shown.
  EXPECT_EQ(run(dir(), "type t.txt").out, "eins\r\nzwei");

  // CD, MD, RD, REN and DEL in one interactive session, which keeps its directory.
  const Result r = run_interactive(dir(),
                                   "cd unter\r\ncd\r\nmd neu\r\nren ..\\t.txt u.txt\r\ncd \\nirgends\r\n"
                                   "del ..\\u.txt\r\nrd neu\r\nexit\r\necho nie\r\n");
  // The prompt shows the host path as a DOS one: /tmp/x/Unter becomes C:\tmp\x\Unter>. The session
  // typed "cd unter", so finding "Unter" also shows that the folder's spelling on disk is used.
  std::string prompt = "C:" + (dir() / "Unter").string() + ">";
  std::replace(prompt.begin(), prompt.end(), '/', '\\');
  EXPECT_NE(r.out.find(prompt), std::string::npos) << r.out;
  // Without its ">" and with a line end instead, the path can match only what CD printed, not a
  // prompt.
  EXPECT_NE(r.out.find(prompt.substr(0, prompt.size() - 1) + "\r\n"), std::string::npos) << "CD tells it";
  EXPECT_EQ(r.out.find("nie"), std::string::npos) << "EXIT ends the session";
  // 0x81 is ü in CP437, the encoding in which the interpreter writes its messages here.
  EXPECT_NE(r.err.find("Ung\x81ltiges Verzeichnis"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir() / "t.txt"));
  EXPECT_FALSE(fs::exists(dir() / "u.txt"));
  EXPECT_FALSE(fs::exists(dir() / "Unter" / "neu"));
}

// All four lines go to one interpreter, because a variable lives in that process's environment and
// a second run would start without it. The shell's ${NAME-weg} gives weg only for an unset name;
// one that was set but empty would print [] instead.
TEST_F(SyntaxTest, SetReachesTheProgramsStartedAfterIt) {
  const Result r = run_interactive(dir(),
                                   "set verlino_gruss=hallo welt\n"
                                   "sh -c \"echo [$VERLINO_GRUSS]\"\n"
                                   "set VERLINO_GRUSS=\n"
                                   "sh -c \"echo [${VERLINO_GRUSS-weg}]\"\n");
  EXPECT_NE(r.out.find("[hallo welt]\n"), std::string::npos) << r.out;  // the name in upper case
  EXPECT_NE(r.out.find("[weg]\n"), std::string::npos) << r.out;         // an empty value removes it
}

// The rows share one set of files, so the row that deletes has to stay last: the two before it
// must leave all three files in place for it. In that row x is no answer, and the small j then
// counts as J.
TEST_F(SyntaxTest, DeleteAllAsksFirstAndSparesHiddenFiles) {
  write_file(dir() / "a.txt", "");
  write_file(dir() / "b.dat", "");
  write_file(dir() / ".versteckt", "");
  const struct {
    const char* answer;
    std::vector<std::string> left;
  } cases[] = {
      {"N\n", {".versteckt", "a.txt", "b.dat"}},
      {"", {".versteckt", "a.txt", "b.dat"}},  // no answer at the end of the input: nothing deleted
      {"x\nj\n", {".versteckt"}},              // asked again until J or N
  };
  for (const auto& c : cases) {
    const Result r = run(dir(), "del *.*", c.answer);
    EXPECT_NE(r.out.find("Sind Sie sicher (J/N)?"), std::string::npos) << r.out;
    EXPECT_EQ(files(), c.left) << c.answer;
  }
}

// The first three rows must fail and change nothing, as the later ones build on the same files.
// The fourth turns eins.txt into Eins.txt, which is no duplicate because the only name it meets is
// its own. The fifth then finds Eins.txt under the name eins.txt.
TEST_F(SyntaxTest, RenameRefusesADuplicateButTakesAChangeOfCase) {
  write_file(dir() / "eins.txt", "1");
  write_file(dir() / "zwei.txt", "2");
  const struct {
    const char* line;
    int exit_code;
    std::vector<std::string> files;
  } cases[] = {
      {"ren eins.txt ZWEI.TXT", 1, {"eins.txt", "zwei.txt"}},  // zwei.txt answers to ZWEI.TXT
      {"ren fehlt.txt drei.txt", 1, {"eins.txt", "zwei.txt"}},
      {"ren eins.txt sub\\drei.txt", 1, {"eins.txt", "zwei.txt"}},
      {"ren EINS.TXT Eins.txt", 0, {"Eins.txt", "zwei.txt"}},
      {"ren eins.txt drei.txt", 0, {"drei.txt", "zwei.txt"}},
  };
  for (const auto& c : cases) {
    const Result r = run(dir(), c.line);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.line << "\n" << r.err;
    EXPECT_EQ(files(), c.files) << c.line;
  }
  // The "1" written to eins.txt at the start has to survive both renames; a "2" would mean that
  // the wrong file was moved.
  EXPECT_EQ(read_file(dir() / "drei.txt"), "1");
}

}  // namespace
}  // namespace command_test
