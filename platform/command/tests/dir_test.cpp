// DIR as the menu uses it: the listing of a fixture tree with fixed times, in each order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/command/tests/interpreter_run.h"
#include "platform/cp437/cp437.h"
#include "tests/pty/pty_terminal.h"

namespace command_test {
namespace {

namespace fs = std::filesystem;

std::string cp437(const std::string& utf8) {
  return cp437::from_utf8(utf8, '?');
}

// "XXXX-XXXX" in upper-case hex digits.
bool is_serial(std::string_view s) {
  if (s.size() != 9 || s[4] != '-') return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (i != 4 && std::string_view{"0123456789ABCDEF"}.find(s[i]) == std::string_view::npos) return false;
  return true;
}

// Blanks, then a number with "." between thousands (or with none), then `end`.
bool is_count_then(std::string_view s, std::string_view end, bool plain = false) {
  if (s.size() <= end.size() || s.substr(s.size() - end.size()) != end) return false;
  s.remove_suffix(end.size());
  const auto digits = s.find_first_not_of(' ');
  if (digits == 0 || digits == std::string_view::npos) return false;
  s.remove_prefix(digits);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool dot_place = !plain && (s.size() - i) % 4 == 0;
    if (dot_place ? s[i] != '.' : !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

class DirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_ = temp_.path() / "tree";
    fs::create_directory(tree_);
    const struct {
      const char* name;
      std::size_t size;
      const char* time;
    } files[] = {
        {"beta.txt", 1234, "2024-01-02 03:04"},
        {"Alpha.doc", 5, "2023-12-31 23:59"},
        {"gamma", 0, "2024-05-06 07:08"},
        {"zeta.a", 10, "2022-02-02 02:02"},
        {"Äpfel und Birnen.text", 70000, "2021-06-07 08:09"},
        {"ab~1.txt", 77, "2024-01-02 03:05"},
        {".versteckt", 3, "2024-01-01 00:00"},  // hidden: never listed nor counted
    };
    for (const auto& f : files) {
      write_file(tree_ / f.name, std::string(f.size, 'x'));
      set_time(tree_ / f.name, f.time);
    }
    const std::pair<const char*, const char*> folders[] = {
        {"sub1", "2020-01-01 00:00"}, {"Zdir", "2020-02-02 00:00"}, {"empty", "2019-03-03 00:00"}};
    for (const auto& [name, time] : folders) {
      fs::create_directory(tree_ / name);
      set_time(tree_ / name, time);
    }
    // Below sub1, seen only with /S or when sub1 is listed: a read-only file, a hidden
    // one, a folder below. A hidden folder with a file of its own at the top.
    write_file(tree_ / "sub1" / "inner.txt", std::string(100, 'i'));
    write_file(tree_ / "sub1" / "nur-lesen.txt", std::string(2000, 'r'));
    fs::permissions(tree_ / "sub1" / "nur-lesen.txt", fs::perms::owner_read | fs::perms::group_read);
    write_file(tree_ / "sub1" / ".geheim", "g");
    fs::create_directory(tree_ / "sub1" / "tief");
    write_file(tree_ / "sub1" / "tief" / "unten.dat", std::string(30, 'u'));
    fs::create_directory(tree_ / ".verborgen");
    write_file(tree_ / ".verborgen" / "drin.txt", "d");
    for (const char* name : {"sub1/inner.txt", "sub1/nur-lesen.txt", "sub1/.geheim", "sub1/tief/unten.dat",
                             "sub1/tief", ".verborgen/drin.txt", ".verborgen", "sub1"})
      set_time(tree_ / name, "2020-01-01 00:00");
    set_time(tree_, "2025-01-01 10:00");
    set_time(temp_.path(), "2025-01-02 11:00");
  }

  // The listing's DOS name of a host folder, in the host's spelling: "C:\tmp\...".
  static std::string dos_name(const fs::path& p) {
    std::string out = "C:" + p.string();
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
  }

  // The names of the entry lines, in the order listed.
  static std::vector<std::string> names(const std::string& listing) {
    std::vector<std::string> out;
    for (const std::string& line : lines_of(listing))
      if (line.size() > 34 && line[2] == '.' && line[5] == '.')
        out.push_back(cp437::to_utf8_text(line.substr(34)));
    return out;
  }

  // The lines of a listing as expected: "(serial)" stands for the serial number's line,
  // "(free N)" for the line of N directories and the free bytes ("(free N -C)": written
  // without separators).
  static void expect_lines(const std::string& out, const std::vector<std::string>& expected) {
    const std::vector<std::string> got = lines_of(out);
    ASSERT_EQ(got.size(), expected.size()) << out;
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (expected[i] == "(serial)") {
        const std::string prefix = cp437(" Seriennummer des Datenträgers: ");
        EXPECT_EQ(got[i].substr(0, prefix.size()), prefix);
        EXPECT_TRUE(is_serial(got[i].substr(std::min(prefix.size(), got[i].size())))) << got[i];
      } else if (expected[i].starts_with("(free ")) {
        const bool plain = expected[i].ends_with(" -C)");
        const std::string count = expected[i].substr(6, expected[i].find_first_of(" )", 6) - 6);
        const std::string prefix = std::string(9 - count.size(), ' ') + count + " Verzeichnis(se)";
        EXPECT_EQ(got[i].substr(0, prefix.size()), prefix);
        EXPECT_TRUE(is_count_then(got[i].substr(std::min(prefix.size(), got[i].size())), " Byte frei", plain))
            << got[i];
      } else {
        EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
      }
    }
  }

  TempFolder temp_;
  fs::path tree_;
};

TEST_F(DirTest, ListingByGroupNameExtensionMatchesTheGolden) {
  const Result r = run(tree_, "dir /O:GNE");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> expected = {
      cp437(" Datenträger in Laufwerk C hat keine Bezeichnung"),
      "(serial)",
      " Verzeichnis von " + dos_name(tree_),
      "",
      "01.01.25  10:00    <DIR>          .",
      "02.01.25  11:00    <DIR>          ..",
      "03.03.19  00:00    <DIR>          empty",
      "01.01.20  00:00    <DIR>          sub1",
      "02.02.20  00:00    <DIR>          Zdir",
      "02.01.24  03:05                77 ab~1.txt",
      "31.12.23  23:59                 5 Alpha.doc",
      cp437("07.06.21  08:09            70.000 Äpfel und Birnen.text"),
      "02.01.24  03:04             1.234 beta.txt",
      "06.05.24  07:08                 0 gamma",
      "02.02.22  02:02                10 zeta.a",
      "        6 Datei(en)" + std::string(15, ' ') + "71.326 Byte",
      "(free 5)",
  };
  expect_lines(r.out, expected);
}

TEST_F(DirTest, SortLettersApplyInTheOrderGiven) {
  const std::string apfel = "Äpfel und Birnen.text";
  const struct {
    const char* command;
    std::vector<std::string> order;
  } cases[] = {
      {"dir /O",
       {".", "..", "empty", "sub1", "Zdir", "ab~1.txt", "Alpha.doc", apfel, "beta.txt", "gamma", "zeta.a"}},
      {"dir/ogn",  // the switch touching the name, no colon, lower case
       {".", "..", "empty", "sub1", "Zdir", "ab~1.txt", "Alpha.doc", apfel, "beta.txt", "gamma", "zeta.a"}},
      {"dir /O:-N",
       {"zeta.a", "Zdir", "sub1", "gamma", "empty", "beta.txt", apfel, "Alpha.doc", "ab~1.txt", "..", "."}},
      {"dir /O:S",
       {".", "..", "empty", "gamma", "sub1", "Zdir", "Alpha.doc", "zeta.a", "ab~1.txt", "beta.txt", apfel}},
      {"dir /O-D",
       {"..", ".", "gamma", "ab~1.txt", "beta.txt", "Alpha.doc", "zeta.a", apfel, "Zdir", "sub1", "empty"}},
      {"dir /O:EG",
       {".", "..", "empty", "sub1", "Zdir", "gamma", "zeta.a", "Alpha.doc", apfel, "ab~1.txt", "beta.txt"}},
      {"dir /o:-g-s",
       {apfel, "beta.txt", "ab~1.txt", "zeta.a", "Alpha.doc", "gamma", ".", "..", "empty", "sub1", "Zdir"}},
      {"dir *.txt /O:N", {"ab~1.txt", "beta.txt"}},
      {"dir *.txt/o", {"ab~1.txt", "beta.txt"}},  // a switch touching the name
      {"dir ????.*/O:N", {".", "..", "ab~1.txt", "beta.txt", "sub1", "Zdir", "zeta.a"}},  // up to four
      {"dir gamm??", {"gamma"}},           // "?" at the end: one character or none
      {"dir b*x.txt", {"beta.txt"}},       // "*" takes the rest of its part
      {"dir Zdir/../empty", {".", ".."}},  // "/" after a folder separates names
      {"dir ALPHA.DOC", {"Alpha.doc"}},
      {"dir empty /O", {".", ".."}},
  };
  for (const auto& c : cases) {
    const Result r = run(tree_, c.command);
    EXPECT_EQ(r.exit_code, 0) << c.command << "\n" << r.err;
    EXPECT_EQ(names(r.out), c.order) << c.command;
  }
}

TEST_F(DirTest, EmptyDirectoryCountsItsTwoEntries) {
  const std::vector<std::string> got = lines_of(run(tree_, "dir empty").out);
  ASSERT_GE(got.size(), 8u);
  EXPECT_EQ(got[2], " Verzeichnis von " + dos_name(tree_ / "empty"));
  EXPECT_EQ(got[6], "        0 Datei(en)" + std::string(20, ' ') + "0 Byte");
  EXPECT_EQ(got[7].substr(0, 25), "        2 Verzeichnis(se)");
}

TEST_F(DirTest, HeaderSpellsTheFolderAsThePromptAndCdDo) {
  for (const char* typed : {"zdir", "ZDIR", "Zdir\\"}) {
    const std::vector<std::string> got = lines_of(run(tree_, std::string{"dir "} + typed).out);
    ASSERT_GE(got.size(), 3u) << typed;
    EXPECT_EQ(got[2], " Verzeichnis von " + dos_name(tree_ / "Zdir")) << typed;
  }
  const Result r = run_interactive(tree_, "cd zdir\ncd\ndir\n");
  const std::string folder = dos_name(tree_ / "Zdir");
  EXPECT_NE(r.out.find(folder + ">"), std::string::npos) << r.out;                           // the prompt
  EXPECT_NE(r.out.find(">" + folder + "\r\n"), std::string::npos) << r.out;                  // CD
  EXPECT_NE(r.out.find(" Verzeichnis von " + folder + "\r\n"), std::string::npos) << r.out;  // DIR
}

TEST_F(DirTest, DateOrderTiesWithinTheShownMinuteFallBackToTheName) {
  fs::create_directory(tree_ / "gleich");
  // Written in the minute 12:00, seconds and nanoseconds against the order of the names.
  const struct {
    const char* name;
    long second, nanosecond;
  } files[] = {{"c.txt", 1, 0}, {"A.txt", 59, 999999999}, {"b.txt", 30, 5}, {"d.txt", 0, 1}};
  for (const auto& f : files) {
    const fs::path file = tree_ / "gleich" / f.name;
    write_file(file, "");
    const struct timespec times[2] = {{1700006400 + f.second, f.nanosecond},
                                      {1700006400 + f.second, f.nanosecond}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  }
  write_file(tree_ / "gleich" / "later.txt", "");
  set_time(tree_ / "gleich" / "later.txt", "2023-11-15 00:01");
  EXPECT_EQ(names(run(tree_, "dir gleich\\*.txt /O:D").out),
            (std::vector<std::string>{"A.txt", "b.txt", "c.txt", "d.txt", "later.txt"}));
  EXPECT_EQ(names(run(tree_, "dir gleich\\*.txt /O:-D").out),
            (std::vector<std::string>{"later.txt", "A.txt", "b.txt", "c.txt", "d.txt"}));
}

TEST_F(DirTest, MissingPathSaysFileNotFoundOnStandardOutput) {
  for (const char* name : {"nope", "nope\\*.txt", "*.xyz", "nope/x"}) {  // "/" after no folder: a name
    const Result r = run(tree_, std::string{"dir "} + name + " /O:GNE");
    EXPECT_EQ(r.exit_code, 1) << name;
    const std::vector<std::string> got = lines_of(r.out);
    ASSERT_EQ(got.size(), 5u) << name << "\n" << r.out;
    EXPECT_EQ(got[0], cp437(" Datenträger in Laufwerk C hat keine Bezeichnung"));
    EXPECT_EQ(got[4], "Datei nicht gefunden") << name;
    EXPECT_EQ(r.err, "") << name;
  }
}

TEST_F(DirTest, RedirectedListingIsCp437AndListsItsOwnFile) {
  const Result r = run(tree_, "dir /O:GNE  > text2.tmp");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string listing = read_file(tree_ / "text2.tmp");
  EXPECT_NE(listing.find("\x8E"
                         "pfel und Birnen.text\r\n"),
            std::string::npos);
  EXPECT_NE(listing.find(" Datentr\x84ger"), std::string::npos);
  EXPECT_EQ(listing.find("\xC3"), std::string::npos) << "no UTF-8 in a redirected listing";
  // The file is made before DIR runs, as DOS does, so the listing shows it empty.
  EXPECT_NE(listing.find("                 0 text2.tmp\r\n"), std::string::npos);
}

TEST_F(DirTest, TotalsDoNotOverflowPast4Gigabytes) {
  fs::create_directory(tree_ / "big");
  for (const char* name : {"big/eins.dat", "big/zwei.dat"}) {
    write_file(tree_ / name, "");
    fs::resize_file(tree_ / name, 3ull << 30);  // sparse: takes no room on the disk
  }
  const std::string out = run(tree_, "dir big\\*.dat").out;
  EXPECT_NE(out.find("     3.221.225.472 eins.dat\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("        2 Datei(en)" + std::string(8, ' ') + "6.442.450.944 Byte\r\n"),
            std::string::npos)
      << out;
}

TEST_F(DirTest, NameThatCp437CannotShowGetsQuestionMarks) {
  write_file(tree_ / "日本.txt", "");
  EXPECT_NE(run(tree_, "dir *.txt").out.find(" ??.txt\r\n"), std::string::npos);
}

// Every refusal is DIR's message on standard output, so that a redirected listing says
// why it is empty.
TEST_F(DirTest, RefusalsAreMessagesOnStandardOutput) {
  const struct {
    const char* command;
    const char* message;
  } cases[] = {
      {"dir /Q", "Ungültiger Schalter - Q"},
      {"dir /-X", "Ungültiger Schalter - -X"},
      {"dir /SB", "Ungültiger Schalter - SB"},
      {"dir /S/Y", "Ungültiger Schalter - Y"},
      {"dir /O:X", "Ungültiger Parameter - X"},
      {"dir /A:Z", "Ungültiger Parameter - Z"},
      {"dir /A:H-", "Ungültiger Parameter - -"},
      {"dir /gibt-es-nicht-als-pfad", "Ungültiger Schalter - gibt-es-nicht-als-pfad"},
      {"dir sub1 Zdir", "Zu viele Parameter - Zdir"},
      {"dir Q:\\", "Ungültige Laufwerksangabe"},
  };
  for (const auto& c : cases) {
    const Result r = run(tree_, c.command);
    EXPECT_EQ(r.exit_code, 1) << c.command;
    EXPECT_EQ(r.out, cp437(c.message) + "\r\n") << c.command;
    EXPECT_EQ(r.err, "") << c.command;
  }
}

// The switches that select and shape what is listed, against the fixture: hidden
// entries (a leading "."), a read-only file, folders below, a hidden folder.
TEST_F(DirTest, SwitchesSelectAndShapeTheEntries) {
  const std::string top = dos_name(tree_);
  const std::string apfel = "Äpfel und Birnen.text";
  const struct {
    const char* command;
    std::vector<std::string> lines;
  } cases[] = {
      {"dir /B /O:N",
       {"ab~1.txt", "Alpha.doc", apfel, "beta.txt", "empty", "gamma", "sub1", "Zdir", "zeta.a"}},
      {"dir /b /o:n /l",
       {"ab~1.txt", "alpha.doc", "äpfel und birnen.text", "beta.txt", "empty", "gamma", "sub1", "zdir",
        "zeta.a"}},
      {"dir /A:H /B /O:N", {".verborgen", ".versteckt"}},
      {"dir /AH /B /O:N", {".verborgen", ".versteckt"}},  // the colon is optional
      {"dir /A /B /O:GN",
       {".verborgen", "empty", "sub1", "Zdir", ".versteckt", "ab~1.txt", "Alpha.doc", apfel, "beta.txt",
        "gamma", "zeta.a"}},
      {"dir /A:D /B /O:N", {".verborgen", "empty", "sub1", "Zdir"}},  // /A: hidden ones too
      {"dir /A:D-H /B /O:N", {"empty", "sub1", "Zdir"}},
      {"dir /A:-D /B /O:N", {".versteckt", "ab~1.txt", "Alpha.doc", apfel, "beta.txt", "gamma", "zeta.a"}},
      {"dir sub1 /A:R /B", {"nur-lesen.txt"}},
      {"dir sub1 /A:-R-D /B /O:N", {".geheim", "inner.txt"}},
      {"dir sub1 /A:A /B /O:N", {".geheim", "inner.txt", "nur-lesen.txt"}},
      {"dir sub1 /A:S /B", {"Datei nicht gefunden"}},
      {"dir *.txt /S /B /O:N",
       {top + "\\ab~1.txt", top + "\\beta.txt", top + "\\sub1\\inner.txt", top + "\\sub1\\nur-lesen.txt"}},
      {"dir *.txt /S/B /A /O:N",  // touching switches; a hidden folder is entered with /A
       {top + "\\ab~1.txt", top + "\\beta.txt", top + "\\.verborgen\\drin.txt", top + "\\sub1\\inner.txt",
        top + "\\sub1\\nur-lesen.txt"}},
      {"dir /S /B /O:-N *.dat", {top + "\\sub1\\tief\\unten.dat"}},
      {"dir /B /-B /O:N Z*",  // "-" switches a letter off again
       {" Datenträger in Laufwerk C hat keine Bezeichnung", "(serial)", " Verzeichnis von " + top, "",
        "02.02.20  00:00    <DIR>          Zdir", "02.02.22  02:02                10 zeta.a",
        "        1 Datei(en)                   10 Byte", "(free 1)"}},
      {"dir /-C *.text",
       {" Datenträger in Laufwerk C hat keine Bezeichnung", "(serial)", " Verzeichnis von " + top, "",
        "07.06.21  08:09             70000 " + apfel, "        1 Datei(en)                70000 Byte",
        "(free 0 -C)"}},
      {"dir /W /O:GN",
       {" Datenträger in Laufwerk C hat keine Bezeichnung", "(serial)", " Verzeichnis von " + top, "",
        "[.]             [..]            [empty]         [sub1]          [Zdir]",
        "ab~1.txt        Alpha.doc       " + apfel + "           beta.txt", "gamma           zeta.a",
        "        6 Datei(en)               71.326 Byte", "(free 5)"}},
      {"dir sub1 /S /O:GN",
       {" Datenträger in Laufwerk C hat keine Bezeichnung",
        "(serial)",
        " Verzeichnis von " + top + "\\sub1",
        "",
        "01.01.20  00:00    <DIR>          .",
        "01.01.25  10:00    <DIR>          ..",
        "01.01.20  00:00    <DIR>          tief",
        "01.01.20  00:00               100 inner.txt",
        "01.01.20  00:00             2.000 nur-lesen.txt",
        "        2 Datei(en)                2.100 Byte",
        "",
        " Verzeichnis von " + top + "\\sub1\\tief",
        "",
        "01.01.20  00:00    <DIR>          .",
        "01.01.20  00:00    <DIR>          ..",
        "01.01.20  00:00                30 unten.dat",
        "        1 Datei(en)                   30 Byte",
        "",
        "     Anzahl der angezeigten Dateien:",
        "        3 Datei(en)                2.130 Byte",
        "(free 5)"}},
      {"dir *.nix /S",
       {" Datenträger in Laufwerk C hat keine Bezeichnung", "(serial)", " Verzeichnis von " + top, "",
        "Datei nicht gefunden"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const Result r = run(tree_, c.command);
    EXPECT_EQ(r.err, "");
    const bool nothing = c.lines.back() == "Datei nicht gefunden";
    EXPECT_EQ(r.exit_code, nothing ? 1 : 0);
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(line.starts_with("(") ? line : cp437(line));
    expect_lines(r.out, expected);
  }
}

// A drive's root has no "." and "..", also where the drive is a mapped folder and the
// listing goes into its folders.
// /S walks a tree deeper than a path can name (2 500 levels, a path of 5 000 bytes) and
// lists every entry down to the bottom.
TEST_F(DirTest, SubfoldersAreListedAtAnyDepth) {
  constexpr int kLevels = 2500;
  int at = open(tree_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < kLevels && at >= 0; ++level) {
    ASSERT_EQ(mkdirat(at, "d", 0755), 0);
    const int below = openat(at, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(at);
    at = below;
  }
  ASSERT_GE(at, 0);
  const int bottom = openat(at, "bottom.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(bottom, 0);
  close(bottom);
  close(at);

  const Result r = run(tree_, "dir d /S /B");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLevels)) << "every folder below d, and bottom.txt";
  std::string deepest = dos_name(tree_ / "d");
  for (int level = 1; level < kLevels; ++level) deepest += "\\d";
  EXPECT_EQ(lines.back(), deepest + "\\bottom.txt");
}

// A folder that /S cannot enter or read is named in the listing with the reason, and the
// listing goes on with the rest. The folder takes nobody in, so the interpreter runs as
// an unprivileged user when the test runs as root, which every folder lets in.
TEST_F(DirTest, AFolderThatSubfoldersCannotEnterIsNamedWithTheReason) {
  const fs::path top = temp_.path() / "zugang";
  fs::create_directories(top / "a" / "zu");
  write_file(top / "a" / "y.txt", "y");
  write_file(top / "b.txt", "b");
  for (const fs::path& p : {temp_.path(), top, top / "a"}) fs::permissions(p, fs::perms(0755));
  fs::permissions(top / "a" / "zu", fs::perms::none);
  const std::string as_user =
      geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : std::string();
  const std::string shown = dos_name(top);
  const struct {
    const char* switches;
    std::vector<std::string> lines;
  } cases[] = {
      {"/S /B /O:N",
       {shown + "\\a", shown + "\\b.txt", shown + "\\a\\y.txt", shown + "\\a\\zu",
        "Zugriff verweigert - " + shown + "\\a\\zu"}},
      {"/S /O:N /A:-D",
       {" Datenträger in Laufwerk C hat keine Bezeichnung", "(serial)", " Verzeichnis von " + shown, "",
        "02.02.22  02:02                 1 b.txt", "        1 Datei(en)                    1 Byte", "",
        " Verzeichnis von " + shown + "\\a", "", "02.02.22  02:02                 1 y.txt",
        "        1 Datei(en)                    1 Byte", "", " Verzeichnis von " + shown + "\\a\\zu", "",
        "Zugriff verweigert", "",
        "     Anzahl der angezeigten Dateien:", "        2 Datei(en)                    2 Byte", "(free 0)"}},
  };
  for (const fs::path& p : {top / "b.txt", top / "a" / "y.txt"}) set_time(p, "2022-02-02 02:02");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.switches);
    const Result r = run_shell(top, as_user + "\"$COMMAND_COM\" /C dir " + c.switches);
    EXPECT_EQ(r.exit_code, 0) << r.describe();
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(cp437(line));
    expect_lines(r.out, expected);
  }
  fs::permissions(top / "a" / "zu", fs::perms::owner_all);
}

TEST_F(DirTest, AMappedDrivesRootHasNoDotEntries) {
  for (const char* command : {"dir D:\\ /A:D /O:GN", "dir D:\\ /A:D /O:GN /S"}) {
    const Result r =
        run_shell(tree_, "VERLINO_DRIVE_D='" + tree_.string() + "' \"$COMMAND_COM\" /C '" + command + "'");
    const std::vector<std::string> got = lines_of(r.out);
    ASSERT_GE(got.size(), 5u) << command << "\n" << r.out;
    EXPECT_EQ(got[2], " Verzeichnis von D:\\") << command;
    EXPECT_TRUE(got[4].ends_with(" .verborgen")) << command << "\n" << r.out;
  }
}

// /P waits after each screenful on a terminal, and only there: redirected, the listing
// is the one without it.
TEST_F(DirTest, PauseOnlyOnATerminal) {
  const std::vector<std::string> paused = lines_of(run(tree_, "dir /P /O:GNE").out);
  const std::vector<std::string> plain = lines_of(run(tree_, "dir /O:GNE").out);
  ASSERT_EQ(paused.size(), plain.size());
  // All but the free bytes, which other programs change meanwhile.
  EXPECT_EQ(std::vector(paused.begin(), paused.end() - 1), std::vector(plain.begin(), plain.end() - 1));

  fs::create_directory(tree_ / "viele");
  for (int i = 1; i <= 40; ++i)
    write_file(tree_ / "viele" / ("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt"), "");
  pty_test::Options options;
  options.cwd = (tree_ / "viele").string();
  pty_test::Terminal terminal({COMMAND_COM, "/C", "dir /P /O:N"}, options);
  // 24 lines (header, "." and "..", f01 to f18), then the prompt on the last row.
  ASSERT_TRUE(terminal.wait_for_text(25, "Weiter mit beliebiger Taste")) << terminal.dump();
  terminal.settle();
  EXPECT_TRUE(terminal.running()) << "it waits for a key";
  EXPECT_TRUE(terminal.row_text(24).ends_with("f18.txt" + std::string(80 - 34 - 7, ' '))) << terminal.dump();
  EXPECT_EQ(terminal.output().find("f19.txt"), std::string::npos) << terminal.dump();
  terminal.send(" ");
  EXPECT_EQ(terminal.wait_exit(), 0);
  EXPECT_TRUE(terminal.wait_for_text("       40 Datei(en)")) << terminal.dump();
  EXPECT_NE(terminal.output().find("f40.txt"), std::string::npos);
  EXPECT_FALSE(terminal.wait_for_text("Weiter mit beliebiger Taste", std::chrono::milliseconds(0)))
      << "no second pause at the end\n"
      << terminal.dump();
}

// A word beginning with "/" that is no switch of DIR's names a host path where something
// of that name exists; a quoted word is a name even where it would be a switch.
TEST_F(DirTest, HostPathsAndQuotedWordsAreNames) {
  const std::string host = tree_.string();
  const Result listed = run(tree_, "dir " + host + " /B /O:N");
  EXPECT_EQ(listed.exit_code, 0) << listed.out;
  EXPECT_EQ(lines_of(listed.out).front(), "ab~1.txt") << listed.out;
  const Result pattern = run(temp_.path(), "dir " + host + "/*.doc /B");
  EXPECT_EQ(pattern.out, "Alpha.doc\r\n");
  const Result quoted = run(tree_, "dir \"/B\" /O:N");
  EXPECT_EQ(quoted.exit_code, 1);
  const std::vector<std::string> got = lines_of(quoted.out);
  ASSERT_FALSE(got.empty()) << quoted.out;
  EXPECT_EQ(got.front(), cp437(" Datenträger in Laufwerk C hat keine Bezeichnung")) << "not a bare listing";
  EXPECT_EQ(got.back(), "Datei nicht gefunden");
}

}  // namespace
}  // namespace command_test
