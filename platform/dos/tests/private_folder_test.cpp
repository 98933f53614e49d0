// The program's private folder: made in the first parent that takes one, private, and
// removed with everything in it, no link followed.
#include "platform/dos/private_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

TEST(PrivateFolder, MadeInTheFirstParentThatTakesOneAndRemovedWithoutFollowingLinks) {
  test_support::TempFolder parents;
  test_support::TempFolder outside;
  test_support::write_file(outside / "bleibt.txt", "x");
  fs::create_directory(parents / "zweiter");

  const Result<std::string> made = make_private_folder(
      {"", parents.file("fehlt"), parents.file("zweiter"), parents.file("dritter")}, "probe");
  ASSERT_TRUE(made);
  const fs::path folder = *made;
  EXPECT_EQ(folder.parent_path(), parents / "zweiter");
  EXPECT_TRUE(folder.filename().string().starts_with("probe.")) << folder;
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);

  // What a run may leave: files, a folder with files, links to what lies outside.
  test_support::write_file(folder / "text3.tmp", "job");
  fs::create_directories(folder / "unten" / "tiefer");
  test_support::write_file(folder / "unten" / "tiefer" / "a.txt", "a");
  fs::create_symlink(outside.path(), folder / "zum-ordner");
  fs::create_symlink(outside / "bleibt.txt", folder / "unten" / "zur-datei");
  remove_private_folder();
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
  EXPECT_EQ(test_support::read_file(outside / "bleibt.txt"), "x");
  remove_private_folder();  // nothing the second time

  EXPECT_EQ(make_private_folder({parents.file("fehlt")}, "probe").error(), Error::path_not_found);
  EXPECT_EQ(make_private_folder({}, "probe").error(), Error::path_not_found);
}

}  // namespace
}  // namespace dos
