// cmake --install into a staging root (DESTDIR) under a prefix that never exists at run
// time, the tree moved to another folder, and its programs run there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/install/tree_session.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(InstalledTree, MovedToAnotherFolderItWorksFromAnEmptyFolder) {
  test_support::TempFolder folder;
  const auto installed =
      test_support::run_program({.argv = {CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", "/opt/verlino"},
                                 .cwd = "",
                                 .env = {"DESTDIR=" + (folder / "stage").string()},
                                 .unset_env = {}});
  ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
  ASSERT_FALSE(fs::exists("/opt/verlino/bin/verlino")) << "DESTDIR was not honoured";
  const fs::path staged = folder / "stage" / "opt" / "verlino";
  EXPECT_EQ(install_test::files_below(staged), install_test::installed_files());

  // Nothing in the tree may depend on where it was installed.
  const fs::path moved = folder / "woanders" / "verlino";
  fs::create_directories(moved.parent_path());
  fs::rename(staged, moved);
  install_test::expect_tree_works(moved);
}

}  // namespace
