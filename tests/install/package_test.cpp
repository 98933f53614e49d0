// The Debian package that scripts/package.sh builds (CPack over the install rules): what it
// holds, what it depends on, and its tree, unpacked, run as a user would.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/install/tree_session.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::run_program;

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

TEST(Package, HoldsTheTreeDependsOnItsLibrariesAndRunsUnpacked) {
  test_support::TempFolder folder;
  const auto packed = run_program(
      {.argv = {CPACK_COMMAND, "--config", BUILD_DIR "/CPackConfig.cmake", "-B", folder.path().string()}});
  ASSERT_EQ(packed.exit_code, 0) << packed.out << packed.err;
  const std::string arch =
      trimmed(run_program({.argv = {"/usr/bin/env", "dpkg", "--print-architecture"}}).out);
  const fs::path deb = folder / ("verlino_" VERLINO_VERSION "_" + arch + ".deb");
  ASSERT_TRUE(fs::exists(deb)) << packed.out;

  const auto contents = run_program({.argv = {"/usr/bin/env", "dpkg-deb", "--contents", deb.string()}});
  ASSERT_EQ(contents.exit_code, 0) << contents.err;
  for (const std::string& file : install_test::installed_files())
    EXPECT_NE(contents.out.find("./usr/" + file + "\n"), std::string::npos) << file << " missing:\n"
                                                                            << contents.out;

  const auto fields =
      run_program({.argv = {"/usr/bin/env", "dpkg-deb", "--field", deb.string(), "Depends", "Description"}});
  for (const char* library : {"libcups2", "libcairo2", "libfltk1.3", "libc6"})
    EXPECT_NE(fields.out.find(library), std::string::npos) << library << " not in\n" << fields.out;
  EXPECT_NE(fields.out.find("directory listing"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("Inhaltsverzeichnis"), std::string::npos) << fields.out;

  const fs::path root = folder / "root";
  const auto unpacked =
      run_program({.argv = {"/usr/bin/env", "dpkg-deb", "-x", deb.string(), root.string()}});
  ASSERT_EQ(unpacked.exit_code, 0) << unpacked.err;
  for (const char* program :
       {"bin/verlino", "bin/zanview", "bin/zanprint", "bin/mutari", "lib/verlino/command.com"}) {
    const auto type =
        run_program({.argv = {"/usr/bin/env", "file", "-b", (root / "usr" / program).string()}});
    EXPECT_NE(type.out.find(", stripped"), std::string::npos) << program << ": " << type.out;
  }
  install_test::expect_tree_works(root / "usr");
}

}  // namespace
