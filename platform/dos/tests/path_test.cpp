#include "platform/dos/path.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/tests/dos_folder_test.h"

namespace dos {
namespace {

using PathTest = dos_test::DosFolderTest;

struct Resolution {
  std::string name;  // CP437
  std::string host;  // expected host path below the test directory ("" for the directory itself)
  std::string dos;   // expected DOS path below the test directory, upper case
};

TEST_F(PathTest, ResolvesNamesAgainstTheWorkingDirectory) {
  folder.write("text1.tmp");
  folder.write("Sub/Inner.txt");
  folder.write(
      "\xc3\x9c"
      "bung.txt");  // "Übung.txt" in UTF-8 on disk
  folder.write("Ab");
  folder.write("aB");
  folder.write("exact");
  folder.write("EXACT");

  const std::vector<Resolution> cases = {
      {"TEXT1.TMP", "/text1.tmp", "\\TEXT1.TMP"},
      {"text1.tmp", "/text1.tmp", "\\TEXT1.TMP"},
      {"sub\\inner.TXT", "/Sub/Inner.txt", "\\SUB\\INNER.TXT"},
      {"sub/../sub\\./inner.txt", "/Sub/Inner.txt", "\\SUB\\INNER.TXT"},
      {".\\\\sub//", "/Sub", "\\SUB"},
      {"", "", ""},
      {".", "", ""},
      // CP437 Ü (0x9A) and ü (0x81) both reach the UTF-8 name on disk.
      {"\x9a"
       "BUNG.TXT",
       "/\xc3\x9c"
       "bung.txt",
       "\\\x9a"
       "BUNG.TXT"},
      {"\x81"
       "bung.txt",
       "/\xc3\x9c"
       "bung.txt",
       "\\\x9a"
       "BUNG.TXT"},
      // Two entries match without regard to case: the name stays as typed.
      {"AB", "/AB", "\\AB"},
      // An exact match wins over the others.
      {"exact", "/exact", "\\EXACT"},
      {"EXACT", "/EXACT", "\\EXACT"},
      // Missing names resolve as typed; wildcards are left to the operation.
      {"neu.txt", "/neu.txt", "\\NEU.TXT"},
      {"fehlt\\sub", "/fehlt/sub", "\\FEHLT\\SUB"},
      {"*.tmp", "/*.tmp", "\\*.TMP"},
      {"progra~1.t?p", "/progra~1.t?p", "\\PROGRA~1.T?P"},
  };
  for (const Resolution& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Path> p = resolve(c.name);
    ASSERT_EQ(p.error(), Error::none);
    EXPECT_EQ(p->drive, 'C');
    EXPECT_EQ(p->host, folder.path().string() + c.host);
    EXPECT_EQ(p->dos, dos_root() + c.dos);
  }
}

TEST_F(PathTest, AbsoluteNamesStartAtTheHostRoot) {
  const std::string tail = folder.path().string().substr(1);  // "tmp/verlino-test-..."
  std::string backslashed = tail;
  for (char& c : backslashed)
    if (c == '/') c = '\\';
  const std::vector<Resolution> cases = {
      {"C:\\", "/", "C:\\"},
      {"c:/", "/", "C:\\"},
      {"\\", "/", "C:\\"},
      {"\\..\\..\\.", "/", "C:\\"},
      {"c:\\" + backslashed + "\\x", folder.path().string() + "/x", dos_root() + "\\X"},
      {"/" + tail + "\\y", folder.path().string() + "/y", dos_root() + "\\Y"},
      {"C:z", folder.path().string() + "/z", dos_root() + "\\Z"},
      {"..\\" + folder.path().filename().string() + "\\w", folder.path().string() + "/w", dos_root() + "\\W"},
  };
  for (const Resolution& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Path> p = resolve(c.name);
    ASSERT_EQ(p.error(), Error::none);
    EXPECT_EQ(p->host, c.host);
    EXPECT_EQ(p->dos, c.dos);
  }
}

TEST_F(PathTest, RefusesForbiddenCharactersAndUnknownDrives) {
  struct Case {
    std::string name;
    Error expected;
  };
  const std::vector<Case> cases = {
      {"a\"b", Error::invalid_name},
      {"a+b", Error::invalid_name},
      {"a,b", Error::invalid_name},
      {"a;b", Error::invalid_name},
      {"a<b", Error::invalid_name},
      {"a=b", Error::invalid_name},
      {"a>b", Error::invalid_name},
      {"a[b", Error::invalid_name},
      {"a]b", Error::invalid_name},
      {"a|b", Error::invalid_name},
      {"ab:c", Error::invalid_name},
      {"C:a:b", Error::invalid_name},
      {"a\x01"
       "b",
       Error::invalid_name},
      {"a\tb", Error::invalid_name},
      {"a\x1f", Error::invalid_name},
      {"a\x7f", Error::invalid_name},
      {std::string("a\0b", 3), Error::invalid_name},
      {std::string(5000, 'x'), Error::invalid_name},  // longer than the host allows
      {"1:x", Error::invalid_name},
      {"Q:x", Error::invalid_drive},
      {"a:b", Error::invalid_drive},
      {"q:\\", Error::invalid_drive},
      {"a~b.c d", Error::none},
      {"\x84\xe1.txt", Error::none},
      {"x.y.z", Error::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Path> p = resolve(c.name);
    EXPECT_EQ(p.error(), c.expected);
  }
}

TEST_F(PathTest, ConvertsNamesToUtf8) {
  EXPECT_EQ(name_to_host("\x84\x94\x81\xe1"), "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f");  // äöüß
}

TEST_F(PathTest, NameWithCharactersCp437LacksIsNotFoundByCase) {
  folder.write(
      "\xe2\x82\xac"
      "uro");  // "€uro": DOS sees "?uro", which must not match "xuro"
  Result<Path> p = resolve("XURO");
  ASSERT_EQ(p.error(), Error::none);
  EXPECT_EQ(p->host, folder.file("XURO"));
}

TEST_F(PathTest, ADeepWorkingDirectoryKeepsWorking) {
  std::filesystem::path deep = folder.path();
  for (int i = 0; i < 20; ++i) deep /= "Verzeichnis" + std::to_string(i);
  std::filesystem::create_directories(deep);
  std::filesystem::current_path(deep);
  ASSERT_GT(deep.string().size(), 250u);

  Result<Path> p = resolve("datei.txt");
  ASSERT_EQ(p.error(), Error::none);
  EXPECT_EQ(p->host, (deep / "datei.txt").string());
  EXPECT_GT(p->dos.size(), 129u);
  EXPECT_EQ(current_directory('C').size(), deep.string().size() + 2);
  ASSERT_EQ((p = resolve("..\\..\\x")).error(), Error::none);
  EXPECT_EQ(p->host, (deep.parent_path().parent_path() / "x").string());
}

TEST_F(PathTest, ChangesTheDirectoryOfDriveC) {
  std::filesystem::create_directories(folder.path() / "Unter");
  folder.write("datei");
  EXPECT_TRUE(change_directory("unter"));
  EXPECT_EQ(std::filesystem::current_path(), folder.path() / "Unter");
  EXPECT_EQ(
      current_directory('C'), "C:" + [&] {
        std::string s = (folder.path() / "Unter").string();
        for (char& c : s)
          if (c == '/') c = '\\';
        return s;
      }());
  EXPECT_TRUE(change_directory(".."));
  EXPECT_EQ(std::filesystem::current_path(), folder.path());

  EXPECT_EQ(change_directory("fehlt").error(), Error::path_not_found);
  EXPECT_EQ(change_directory("datei").error(), Error::path_not_found);
  EXPECT_EQ(change_directory("Q:\\").error(), Error::invalid_drive);
  EXPECT_EQ(std::filesystem::current_path(), folder.path());
  EXPECT_EQ(current_drive(), 'C');
  EXPECT_EQ(current_directory('C').substr(0, 3), "C:\\");
}

TEST_F(PathTest, AMappedDriveKeepsItsOwnCurrentDirectory) {
  std::filesystem::create_directories(folder.path() / "laufwerk/Sub");
  ASSERT_EQ(setenv("VERLINO_DRIVE_D", folder.file("laufwerk").c_str(), 1), 0);
  Result<Path> p = resolve("D:datei");
  ASSERT_EQ(p.error(), Error::none);
  EXPECT_EQ(p->drive, 'D');
  EXPECT_EQ(p->host, folder.file("laufwerk/datei"));
  EXPECT_EQ(p->dos, "D:\\DATEI");

  EXPECT_TRUE(change_directory("d:sub"));
  EXPECT_EQ(current_directory('D'), "D:\\Sub");
  EXPECT_EQ(std::filesystem::current_path(), folder.path());  // drive C: keeps its directory
  ASSERT_EQ((p = resolve("D:x")).error(), Error::none);
  EXPECT_EQ(p->host, folder.file("laufwerk/Sub/x"));
  ASSERT_EQ((p = resolve("D:..\\..\\y")).error(), Error::none);  // never above the drive's root
  EXPECT_EQ(p->host, folder.file("laufwerk/y"));
  EXPECT_EQ(change_directory("D:\\fehlt").error(), Error::path_not_found);

  ASSERT_EQ(unsetenv("VERLINO_DRIVE_D"), 0);
  EXPECT_EQ((p = resolve("D:x")).error(), Error::invalid_drive);
}

TEST_F(PathTest, TwoNamesForOneFileAreTheSame) {
  folder.write("eins");
  std::filesystem::create_hard_link(folder.path() / "eins", folder.path() / "zwei");
  folder.write("drei");
  auto path = [](const std::string& name) {
    Result<Path> p = resolve(name);
    EXPECT_EQ(p.error(), Error::none);
    return *p;
  };
  EXPECT_TRUE(same_file(path("EINS"), path("eins")));
  EXPECT_TRUE(same_file(path("eins"), path("zwei")));
  EXPECT_TRUE(same_file(path("eins"), path(dos_root() + "\\.\\EINS")));
  EXPECT_FALSE(same_file(path("eins"), path("drei")));
  // Neither exists: the host would make two files of them.
  EXPECT_FALSE(same_file(path("neu"), path("NEU")));
  EXPECT_TRUE(same_file(path("neu"), path(".\\neu")));
  EXPECT_FALSE(same_file(path("neu"), path("anders")));
  EXPECT_FALSE(same_file(path("neu"), path("eins")));
}

TEST_F(PathTest, TellsAMissingFileFromAMissingPath) {
  folder.write("sub/da");
  auto missing = [](const std::string& name) {
    Result<Path> p = resolve(name);
    EXPECT_EQ(p.error(), Error::none);
    return missing_name(*p);
  };
  EXPECT_EQ(missing("fehlt"), Error::file_not_found);
  EXPECT_EQ(missing("sub\\fehlt"), Error::file_not_found);
  EXPECT_EQ(missing("nichtda\\fehlt"), Error::path_not_found);
  EXPECT_EQ(missing("sub\\da\\fehlt"), Error::path_not_found);  // a file where a directory should be
}

}  // namespace
}  // namespace dos
