#include "platform/dos/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/tests/dos_folder_test.h"

namespace dos {
namespace {

using FilesTest = dos_test::DosFolderTest;

Path resolved(const std::string& name) {
  const Result<Path> p = resolve(name);
  EXPECT_EQ(p.error(), Error::none) << name;
  return p.value_or({});
}

// The entries that find_entries gives for a name, or its error.
Result<std::vector<Found>> found_for(const std::string& name) {
  return find_entries(resolved(name));
}

TEST_F(FilesTest, FindsEntriesWithTheirAttributes) {
  folder.write("eins.txt", "12345");
  folder.write("Zwei.TXT");
  folder.write(".versteckt.txt");
  folder.write("dir.txt/inner");
  folder.write("nur.txt");
  std::filesystem::permissions(folder.path() / "nur.txt", std::filesystem::perms::owner_read);
  std::filesystem::create_symlink(folder.path() / "fehlt", folder.path() / "link.txt");
  folder.write("andere.dat");

  Result<std::vector<Found>> all = found_for("*.txt");
  ASSERT_TRUE(all);
  std::vector<Found>& found = *all;
  std::sort(found.begin(), found.end(),
            [](auto& a, auto& b) { return a.entry.host_name < b.entry.host_name; });
  ASSERT_EQ(found.size(), 6u);
  struct Expected {
    const char* name;
    bool directory, hidden, system, read_only;
    std::uint64_t size;
  };
  const Expected expected[] = {
      {".versteckt.txt", false, true, false, false, 0},
      {"Zwei.TXT", false, false, false, false, 0},
      {"dir.txt", true, false, false, false, 0},
      {"eins.txt", false, false, false, false, 5},
      {"link.txt", false, false, true, false, folder.file("fehlt").size()},
      {"nur.txt", false, false, false, true, 0},
  };
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(found[i].entry.host_name, expected[i].name);
    EXPECT_EQ(found[i].entry.name, expected[i].name);
    EXPECT_EQ(found[i].path.host, folder.file(expected[i].name));
    EXPECT_EQ(found[i].entry.directory, expected[i].directory);
    EXPECT_EQ(found[i].hidden, expected[i].hidden);
    EXPECT_EQ(found[i].system, expected[i].system);
    EXPECT_EQ(found[i].read_only, expected[i].read_only);
    EXPECT_EQ(found[i].entry.size, expected[i].size);
  }
  EXPECT_GT(found[3].entry.modified, 1'600'000'000);
  EXPECT_EQ(found[3].path.dos, dos_root() + "\\EINS.TXT");

  const Result<std::vector<Found>> one = found_for("EINS.TXT");  // without wildcards: the one it names
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ((*one)[0].entry.host_name, "eins.txt");
  EXPECT_EQ(found_for("*.xyz").error(), Error::file_not_found);
  EXPECT_EQ(found_for("fehlt\\*.*").error(), Error::path_not_found);
}

TEST_F(FilesTest, ShowsUtf8NamesInCp437) {
  folder.write("\xc3\xa4rger.txt");  // ärger.txt
  folder.write(
      "\xe2\x82\xac"
      "uro.txt");  // €uro.txt: the euro has no CP437 code
  const Result<std::vector<Found>> found = found_for("*.txt");
  ASSERT_TRUE(found);
  std::vector<std::string> names;
  for (const Found& f : *found) names.push_back(f.entry.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"?uro.txt", "\x84rger.txt"}));
}

TEST_F(FilesTest, OpensCreatesReadsAndWrites) {
  folder.write("alt.txt", "alter Inhalt");
  Result<File> opened = open_file(resolved("ALT.TXT"), Access::read_write);
  ASSERT_TRUE(opened);
  File& file = *opened;
  EXPECT_FALSE(file.is_device());
  EXPECT_TRUE(file.is_same_file(resolved("alt.txt")));
  EXPECT_FALSE(file.is_same_file(resolved("neu.txt")));
  char buffer[64];
  Result<std::size_t> got = file.read(buffer, sizeof buffer);
  ASSERT_TRUE(got);
  EXPECT_EQ(std::string(buffer, *got), "alter Inhalt");
  got = file.read(buffer, sizeof buffer);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 0u);
  ASSERT_TRUE(file.truncate(0));
  const Result<std::uint64_t> position = file.seek(0, Origin::start);
  ASSERT_TRUE(position);
  EXPECT_EQ(*position, 0u);
  ASSERT_TRUE(file.write("neu"));
  EXPECT_TRUE(file.close());
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(folder.read("alt.txt"), "neu");

  ASSERT_TRUE(create_file(resolved("alt.txt")));  // create cuts an existing file
  EXPECT_EQ(folder.read("alt.txt"), "");
  ASSERT_TRUE(create_file(resolved("frisch.txt")));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "frisch.txt"));
}

TEST_F(FilesTest, ReportsWhyAnOpenFails) {
  folder.write("sub/da.txt");
  folder.write("nur.txt");
  std::filesystem::permissions(folder.path() / "nur.txt", std::filesystem::perms::owner_read);
  struct Case {
    const char* name;
    Access access;
    Error expected;
  };
  const std::vector<Case> cases = {
      {"fehlt.txt", Access::read, Error::file_not_found},
      {"fehlt\\da.txt", Access::read, Error::path_not_found},
      {"sub\\da.txt\\x", Access::read, Error::path_not_found},
      {"sub", Access::read, Error::access_denied},
      {"sub", Access::write, Error::access_denied},
      {"nur.txt", Access::write, Error::access_denied},
      {"nur.txt", Access::read, Error::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<File> file = open_file(resolved(c.name), c.access);
    EXPECT_EQ(file.error(), c.expected);
    EXPECT_EQ(file && file->is_open(), c.expected == Error::none);
  }
  EXPECT_EQ(create_file(resolved("fehlt\\neu.txt")).error(), Error::path_not_found);
  EXPECT_EQ(create_file(resolved("nur.txt")).error(), Error::access_denied);
  EXPECT_EQ(create_file(resolved("sub")).error(), Error::access_denied);
}

TEST_F(FilesTest, AppendsAtTheEndAndMakesAMissingFile) {
  folder.write("da.txt", "alt");
  Result<File> file = append_file(resolved("da.txt"));
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->write("+neu"));
  file = append_file(resolved("frisch.txt"));
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->write("eins"));
  EXPECT_TRUE(file->close());
  EXPECT_EQ(folder.read("da.txt"), "alt+neu");
  EXPECT_EQ(folder.read("frisch.txt"), "eins");
}

TEST_F(FilesTest, ATemporaryFileTakesThePlaceOfAnotherInOneStep) {
  folder.write("sub/ziel.txt", "alt");
  const std::vector<std::string> before = {"ziel.txt"};
  const auto names_in_sub = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "sub"))
      names.push_back(entry.path().filename().string());
    return names;
  };
  {
    Result<Temporary> made = create_temporary(resolved("sub\\ziel.txt"));
    ASSERT_TRUE(made);
    File& file = made->file;
    ASSERT_TRUE(file.write("neu"));
    ASSERT_TRUE(file.close());
    EXPECT_EQ(folder.read("sub/ziel.txt"), "alt");
    EXPECT_EQ(names_in_sub(), before) << "no one sees it meanwhile";
    ASSERT_TRUE(replace_file(*made, resolved("sub\\ziel.txt")));
    EXPECT_EQ(folder.read("sub/ziel.txt"), "neu");
  }
  {
    Result<Temporary> dropped = create_temporary(resolved("sub\\ziel.txt"));
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(dropped->file.write("halb"));
  }
  EXPECT_EQ(names_in_sub(), before) << "nothing left of what did not take the place";
  EXPECT_EQ(folder.read("sub/ziel.txt"), "neu");
  EXPECT_EQ(create_temporary(resolved("fehlt\\ziel.txt")).error(), Error::path_not_found);
}

TEST_F(FilesTest, AFullDeviceIsAFullDisk) {
  Result<File> file = open_file(resolved("C:\\dev\\full"), Access::write);
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->is_device());
  EXPECT_EQ(file->write("abc").error(), Error::disk_full);
  EXPECT_TRUE(file->truncate(0));  // a device has no length to cut
  EXPECT_TRUE(is_device(resolved("c:\\dev\\null")));
  EXPECT_FALSE(is_device(resolved("c:\\dev")));
}

// A name that is a link, a pipe, a socket or a device, opened as each operation opens it.
TEST_F(FilesTest, WritingNeverFollowsALinkAndRegularOnlyTakesNothingElse) {
  folder.write("anders/ziel.txt", "Ziel");
  folder.write("echt.txt", "echt");
  std::filesystem::create_symlink(folder.path() / "anders/ziel.txt", folder.path() / "link.txt");
  std::filesystem::create_symlink(folder.path() / "anders/neu.txt", folder.path() / "leer.txt");  // dangling
  ASSERT_EQ(mkfifo(folder.file("rohr").c_str(), 0600), 0);
  test_support::make_socket(folder.path() / "dose");

  enum class Op { read, write, create, append };
  struct Case {
    const char* name;
    Op op;
    Takes takes;
    Error expected;
  };
  const std::vector<Case> cases = {
      {"link.txt", Op::read, Takes::anything, Error::none},  // reading may follow
      {"link.txt", Op::write, Takes::anything, Error::access_denied},
      {"link.txt", Op::create, Takes::anything, Error::access_denied},
      {"link.txt", Op::read, Takes::regular_only, Error::access_denied},
      {"leer.txt", Op::create, Takes::anything, Error::access_denied},
      {"leer.txt", Op::write, Takes::regular_only, Error::access_denied},
      {"link.txt", Op::append, Takes::regular_only, Error::access_denied},
      {"leer.txt", Op::append, Takes::regular_only, Error::access_denied},
      {"rohr", Op::append, Takes::regular_only, Error::access_denied},
      {"dose", Op::append, Takes::regular_only, Error::access_denied},
      {"C:\\dev\\null", Op::append, Takes::regular_only, Error::access_denied},
      {"echt.txt", Op::append, Takes::regular_only, Error::none},
      {"rohr", Op::read, Takes::anything, Error::none},  // and does not hang
      {"rohr", Op::read, Takes::regular_only, Error::access_denied},
      {"rohr", Op::write, Takes::regular_only, Error::access_denied},
      {"rohr", Op::create, Takes::regular_only, Error::access_denied},
      {"dose", Op::read, Takes::regular_only, Error::access_denied},
      {"dose", Op::create, Takes::regular_only, Error::access_denied},
      {"C:\\dev\\null", Op::write, Takes::anything, Error::none},
      {"C:\\dev\\null", Op::read, Takes::regular_only, Error::access_denied},
      {"C:\\dev\\null", Op::create, Takes::regular_only, Error::access_denied},
      {"echt.txt", Op::read, Takes::regular_only, Error::none},
      {"echt.txt", Op::write, Takes::regular_only, Error::none},
      {"neu.txt", Op::create, Takes::regular_only, Error::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " op " + std::to_string(static_cast<int>(c.op)) + " takes " +
                 std::to_string(static_cast<int>(c.takes)));
    const Path path = resolved(c.name);
    const Result<File> file = c.op == Op::create   ? create_file(path, c.takes)
                              : c.op == Op::append ? append_file(path)
                              : c.op == Op::write  ? open_file(path, Access::write, c.takes)
                                                   : open_file(path, Access::read, c.takes);
    EXPECT_EQ(file.error(), c.expected);
    EXPECT_EQ(file && file->is_open(), c.expected == Error::none);
    EXPECT_EQ(folder.read("anders/ziel.txt"), "Ziel");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "anders/neu.txt"));
  }
  EXPECT_EQ(folder.read("echt.txt"), "echt");
}

TEST_F(FilesTest, DeletesRenamesAndMakesDirectories) {
  folder.write("weg.txt");
  folder.write("nur.txt");
  folder.write("ziel.txt", "Ziel");
  folder.write("quelle.txt", "Quelle");
  std::filesystem::permissions(folder.path() / "nur.txt", std::filesystem::perms::owner_read);
  std::filesystem::create_directory(folder.path() / "ordner");

  EXPECT_TRUE(delete_file(resolved("weg.txt")));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "weg.txt"));
  EXPECT_EQ(delete_file(resolved("weg.txt")).error(), Error::file_not_found);
  EXPECT_EQ(delete_file(resolved("fehlt\\weg.txt")).error(), Error::path_not_found);
  EXPECT_EQ(delete_file(resolved("nur.txt")).error(), Error::access_denied);  // read-only, even for root
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "nur.txt"));
  EXPECT_EQ(delete_file(resolved("ordner")).error(), Error::access_denied);

  EXPECT_EQ(rename_file(resolved("quelle.txt"), resolved("ziel.txt")).error(), Error::file_exists);
  EXPECT_EQ(folder.read("ziel.txt"), "Ziel");
  EXPECT_EQ(rename_file(resolved("fehlt.txt"), resolved("neu.txt")).error(), Error::file_not_found);
  EXPECT_EQ(rename_file(resolved("x\\fehlt.txt"), resolved("neu.txt")).error(), Error::path_not_found);
  EXPECT_EQ(rename_file(resolved("quelle.txt"), resolved("x\\neu.txt")).error(), Error::path_not_found);
  EXPECT_TRUE(rename_file(resolved("quelle.txt"), resolved("ordner\\neu.txt")));
  EXPECT_EQ(folder.read("ordner/neu.txt"), "Quelle");

  EXPECT_TRUE(make_directory(resolved("neu")));
  EXPECT_EQ(make_directory(resolved("neu")).error(), Error::file_exists);
  EXPECT_EQ(make_directory(resolved("x\\neu")).error(), Error::path_not_found);
  EXPECT_EQ(remove_directory(resolved("ordner")).error(), Error::access_denied);  // not empty
  EXPECT_TRUE(remove_directory(resolved("neu")));
  EXPECT_EQ(remove_directory(resolved("neu")).error(), Error::path_not_found);
}

TEST_F(FilesTest, RenameAcrossDrivesIsRefused) {
  std::filesystem::create_directory(folder.path() / "d");
  folder.write("a.txt");
  ASSERT_EQ(setenv("VERLINO_DRIVE_D", folder.file("d").c_str(), 1), 0);
  EXPECT_EQ(rename_file(resolved("a.txt"), resolved("D:\\a.txt")).error(), Error::not_same_device);
  unsetenv("VERLINO_DRIVE_D");
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "a.txt"));
}

}  // namespace
}  // namespace dos
