// COPY: joining in ASCII mode (Ctrl-Z), binary copies, /A and /B, appending, names mapped
// by wildcards, the devices CON and NUL, and the refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <optional>

#include "platform/command/tests/interpreter_run.h"

namespace command_test {
namespace {

namespace fs = std::filesystem;

const std::string kA = std::string{"abc\x1A"} + "def";  // a text with a Ctrl-Z in it

// The small folder that every case starts from: a.txt, b.txt and an empty folder sub.
void make_fixture(const fs::path& dir) {
  write_file(dir / "a.txt", kA);
  write_file(dir / "b.txt", "xyz");
  fs::create_directory(dir / "sub");
}

std::string copied(int n) {
  return "        " + std::to_string(n) + " Datei(en) kopiert\r\n";
}

struct Case {
  const char* command;
  int exit_code;
  std::string out;
  std::map<std::string, std::string> changed;  // the files that differ from the fixture afterwards
  std::string input = "";
};

void check(const Case& c) {
  TempFolder temp;
  make_fixture(temp.path());
  std::map<std::string, std::string> expected = files_in(temp.path());
  for (const auto& [name, bytes] : c.changed) expected[name] = bytes;
  const Result r = run(temp.path(), c.command, c.input);
  EXPECT_EQ(r.exit_code, c.exit_code) << c.command << "\n" << r.err;
  EXPECT_EQ(r.out, c.out) << c.command << "\n" << r.err;
  EXPECT_EQ(files_in(temp.path()), expected) << c.command;
}

TEST(Copy, JoinsAndCopiesWithTheModesOfTheirSwitches) {
  const std::string joined = "a.txt\r\nb.txt\r\n" + copied(1);
  const Case cases[] = {
      {"copy a.txt + b.txt c.txt",
       0,
       joined,
       {{"c.txt", "abcxyz\x1A"}}},  // ASCII: each to its Ctrl-Z, one added
      {"copy a.txt+b.txt c.txt", 0, joined, {{"c.txt", "abcxyz\x1A"}}},  // "+" touching the names
      {"COPY A.TXT +B.TXT c.txt", 0, joined, {{"c.txt", "abcxyz\x1A"}}},
      {"copy /b a.txt + b.txt c.txt", 0, joined, {{"c.txt", kA + "xyz"}}},  // binary: whole, nothing added
      {"copy a.txt /b + b.txt c.txt", 0, joined, {{"c.txt", kA + "xyz"}}},  // for the name before and after
      {"copy a.txt + b.txt /b c.txt", 0, joined, {{"c.txt", "abcxyz"}}},    // a ASCII; b and c binary
      {"copy a.txt + b.txt c.txt /b", 0, joined, {{"c.txt", "abcxyz"}}},    // only the destination binary
      {"copy a.txt c.txt", 0, copied(1), {{"c.txt", kA}}},                  // a plain copy is binary
      {"copy a.txt /a c.txt", 0, copied(1), {{"c.txt", "abc\x1A"}}},        // /A for source and destination
      {"copy a.txt c.txt /a", 0, copied(1), {{"c.txt", kA + "\x1A"}}},      // /A for the destination only
      {"copy /a a.txt /b c.txt", 0, copied(1), {{"c.txt", kA}}},            // the later switch wins
      {"copy a.txt/b c.txt", 0, copied(1), {{"c.txt", kA}}},                // a switch touching the name
      {"copy a.txt/a c.txt", 0, copied(1), {{"c.txt", "abc\x1A"}}},
      {"copy a.txt sub", 0, copied(1), {{"sub/a.txt", kA}}},
      {"copy sub\\..\\a.txt", 1, copied(0), {}},  // into the current folder: itself
  };
  for (const Case& c : cases) check(c);
}

TEST(Copy, AppendsToItsFirstSourceAndRefusesALaterOne) {
  const Case cases[] = {
      {"copy a.txt + b.txt", 0, "a.txt\r\nb.txt\r\n" + copied(1), {{"a.txt", "abcxyz\x1A"}}},
      {"copy a.txt + b.txt a.txt", 0, "a.txt\r\nb.txt\r\n" + copied(1), {{"a.txt", "abcxyz\x1A"}}},
      {"copy A.TXT + b.txt a.txt /b", 0, "a.txt\r\nb.txt\r\n" + copied(1), {{"a.txt", "abcxyz"}}},
      {"copy /b a.txt + b.txt", 0, "a.txt\r\nb.txt\r\n" + copied(1), {{"a.txt", kA + "xyz"}}},
      {"copy b.txt + a.txt a.txt", 1, copied(0), {}},  // a would be cut before it is read
      {"copy a.txt + a.txt", 1, copied(0), {}},
      {"copy a.txt + fehlt.txt", 1, copied(0), {}},
  };
  for (const Case& c : cases) check(c);
}

TEST(Copy, MapsNamesThroughTheWildcardsOfTheDestination) {
  const Case cases[] = {
      {"copy a.txt *.bak", 0, copied(1), {{"a.bak", kA}}},
      {"copy *.txt *.old", 0, "a.txt\r\nb.txt\r\n" + copied(2), {{"a.old", kA}, {"b.old", "xyz"}}},
      {"copy *.txt sub\\*.x", 0, "a.txt\r\nb.txt\r\n" + copied(2), {{"sub/a.x", kA}, {"sub/b.x", "xyz"}}},
      {"copy ?.txt ?neu.*", 0, "a.txt\r\nb.txt\r\n" + copied(2), {{"aneu.txt", kA}, {"bneu.txt", "xyz"}}},
      {"copy ?.txt neu?.*", 1, copied(0), {}},  // "?" takes the character at its place: both neu.txt
      {"copy *.txt sub", 0, "a.txt\r\nb.txt\r\n" + copied(2), {{"sub/a.txt", kA}, {"sub/b.txt", "xyz"}}},
      {"copy *.txt alle.txt", 0, "a.txt\r\nb.txt\r\n" + copied(1), {{"alle.txt", "abcxyz\x1A"}}},  // a join
      {"copy ?.txt z.*", 1, copied(0), {}},         // two sources, one name
      {"copy *.txt *.txt", 1, copied(0), {}},       // each onto itself
      {"copy *.txt fehlt\\*.x", 1, copied(0), {}},  // no such folder
  };
  for (const Case& c : cases) check(c);
}

TEST(Copy, ConIsTheConsoleAndNulTakesEverything) {
  const Case cases[] = {
      {"copy a.txt con", 0, kA + copied(1), {}},
      {"copy a.txt + b.txt con", 0, "a.txt\r\nb.txt\r\nabcxyz" + copied(1), {}},  // no Ctrl-Z for a device
      {"copy con neu.txt",
       0,
       copied(1),
       {{"neu.txt", "eins\r\nzwei\r\n"}},
       "eins\r\nzwei\r\n\x1A"
       "danach"},
      {"copy con: neu.txt", 0, copied(1), {{"neu.txt", "bis zum Ende"}}, "bis zum Ende"},
      {"copy CON + b.txt neu.txt",
       0,
       "CON\r\nb.txt\r\n" + copied(1),
       {{"neu.txt", "getipptxyz\x1A"}},
       "getippt"},
      {"copy a.txt nul", 0, copied(1), {}},
      {"copy nul leer.txt", 0, copied(1), {{"leer.txt", ""}}},
      {"copy a.txt prn", 0, copied(1), {{"prn", kA}}},  // other device names are file names
  };
  for (const Case& c : cases) check(c);
}

TEST(Copy, RefusalsLeaveNoPartialDestinationAndKeepAnOldOne) {
  const struct {
    const char* command;
    const char* message;  // on standard error
  } cases[] = {
      {"copy + a.txt c.txt", "Syntaxfehler"},
      {"copy a.txt + b.txt +", "Syntaxfehler"},
      {"copy a.txt + missing.txt c.txt", "Datei nicht gefunden - missing.txt"},
      {"copy a.txt + b.txt b.txt", "Inhalt der Zieldatei vor dem Kopieren verloren"},
      {"copy b.txt + a.txt a.txt", "Inhalt der Zieldatei vor dem Kopieren verloren"},
      {"copy a.txt A.TXT", "Datei kann nicht auf sich selbst kopiert werden"},
      {"copy ?.txt z.*", "Doppelter Dateiname oder Datei nicht gefunden"},
      {"copy ?.txt c.*", "Inhalt der Zieldatei vor dem Kopieren verloren"},  // c.txt is a source too
      {"copy", "Erforderlicher Parameter fehlt"},
      {"copy a.txt /q c.txt", "Ung\x81ltiger Schalter - q"},
  };
  for (const auto& c : cases) {
    TempFolder temp;
    make_fixture(temp.path());
    write_file(temp / "c.txt", "old");
    const auto before = files_in(temp.path());
    const Result r = run(temp.path(), c.command);
    EXPECT_EQ(r.exit_code, 1) << c.command;
    EXPECT_EQ(r.err, std::string{c.message} + "\r\n") << c.command;
    EXPECT_EQ(files_in(temp.path()), before) << c.command << ": no temporary file, nothing changed";
  }
}

TEST(Copy, WritesNoLinkNorSpecialFileAsItsDestination) {
  TempFolder outside;
  write_file(outside / "ziel.txt", "draussen");
  const struct {
    const char* command;
    const char* message;
  } cases[] = {
      {"copy a.txt link.txt", "Zugriff verweigert"},
      {"copy a.txt leer.txt", "Zugriff verweigert"},  // a link to nothing makes nothing
      {"copy a.txt + b.txt link.txt", "Zugriff verweigert"},
      {"copy link.txt + b.txt", "Zugriff verweigert"},  // the append takes the link's place no more
      {"copy a.txt rohr", "Zugriff verweigert"},        // a pipe without a reader: refused, not waited on
      {"copy a.txt c:\\dev\\null", "Zugriff verweigert"},
  };
  for (const auto& c : cases) {
    TempFolder temp;
    make_fixture(temp.path());
    fs::create_symlink(outside / "ziel.txt", temp / "link.txt");
    fs::create_symlink(outside / "neu.txt", temp / "leer.txt");
    ASSERT_EQ(mkfifo((temp / "rohr").c_str(), 0600), 0);
    const Result r = run(temp.path(), c.command);
    EXPECT_EQ(r.exit_code, 1) << c.command;
    EXPECT_EQ(r.err, std::string{c.message} + "\r\n") << c.command;
    EXPECT_EQ(read_file(outside / "ziel.txt"), "draussen") << c.command;
    EXPECT_FALSE(fs::exists(outside / "neu.txt")) << c.command;
    EXPECT_TRUE(fs::is_symlink(temp / "link.txt")) << c.command;
    EXPECT_TRUE(fs::is_fifo(temp / "rohr")) << c.command;
  }
}

// The append under a full disk: the tmpfs case needs the right to mount in a namespace of
// its own, the file size limit works for anyone; without that right the test is a skip.
TEST(Copy, AFailedAppendLeavesItsFileByteForByte) {
  const std::string a(8000, 'a');
  const std::string b(8000, 'b');
  const struct {
    const char* name;
    std::string script;
  } cases[] = {
      {"file size limit", "ulimit -f 20 && \"$COMMAND_COM\" /C \"copy a.txt + b.txt\""},
      {"full tmpfs",
       "unshare -m true || exit 99;"
       " unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs voll || exit 99; cd voll; cp ../a.txt ../b.txt .;"
       " head -c 45056 /dev/zero > fuell; \"$COMMAND_COM\" /C \"copy a.txt + b.txt\"; rc=$?;"
       " cp a.txt ../a.txt; ls -A > ../left; exit $rc'"},
  };
  std::string missing;
  for (const auto& c : cases) {
    TempFolder temp;
    write_file(temp / "a.txt", a);
    write_file(temp / "b.txt", b);
    fs::create_directory(temp / "voll");
    const Result r = run_shell(temp.path(), c.script);
    if (r.exit_code == 99) {
      missing = std::string(c.name) + ": this machine lets no test mount a tmpfs\n" + r.err;
      continue;
    }
    EXPECT_EQ(r.exit_code, 1) << c.name << "\n" << r.out << r.err;
    EXPECT_EQ(r.err, "Nicht gen\x81gend Speicherplatz auf dem Datentr\x84ger\r\n") << c.name;
    EXPECT_EQ(read_file(temp / "a.txt"), a) << c.name;
    const std::string left = fs::exists(temp / "left") ? read_file(temp / "left") : "";
    EXPECT_EQ(left.find(".verlino"), std::string::npos) << c.name << ": a temporary file was left: " << left;
    for (const auto& e : fs::directory_iterator(temp.path()))
      EXPECT_NE(e.path().filename().string().front(), '.') << c.name << ": left " << e.path();
  }
  if (!missing.empty()) GTEST_SKIP() << missing;
}

TEST(Copy, JoinOfTheMenuPrintJob) {
  TempFolder temp;
  write_file(temp / "text1.tmp", "$OEM\r\nKopf\r\n");
  write_file(temp / "text2.tmp", std::string{"Liste ~~\r\n\x1A"});
  const Result r = run(temp.path(), "copy text1.tmp + text2.tmp text3.tmp");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "text1.tmp\r\ntext2.tmp\r\n" + copied(1));
  EXPECT_EQ(read_file(temp / "text3.tmp"), std::string{"$OEM\r\nKopf\r\nListe ~~\r\n\x1A"});
}

}  // namespace
}  // namespace command_test
