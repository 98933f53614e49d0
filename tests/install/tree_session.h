// verlino's installed tree as a user meets it: the programs of PREFIX run on a real 80 x 25
// pseudo-terminal from an empty folder, with only PREFIX/bin and the system's folders on
// PATH and no COMSPEC, so that everything they reach comes from the tree.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace install_test {

// The files that an installed tree holds, relative to its prefix.
const std::set<std::string>& installed_files();

// Every regular file below `prefix`, relative to it.
std::set<std::string> files_below(const std::filesystem::path& prefix);

// Runs PREFIX/bin/verlino: a path change builds a print job through the tree's command
// interpreter, F1 shows the tree's manual in zanview, Esc ends with exit code 0 and no job
// files left. Fails the test with what it saw.
void expect_tree_works(const std::filesystem::path& prefix);

}  // namespace install_test
