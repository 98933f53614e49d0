// Runs the built command interpreter as a user's program would: "command.com /C LINE" in
// a folder, and gives back what it wrote and its exit code.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace command_test {

using Result = test_support::Outcome;

// `line` is CP437 (written in UTF-8 in the test and converted by the caller where it
// matters). Standard input is `input`. TZ is UTC, PATH is the folder of the built
// programs followed by the system's.
Result run(const std::filesystem::path& cwd, const std::string& line, const std::string& input = "");
// Without /C: the interactive interpreter reading `input`.
Result run_interactive(const std::filesystem::path& cwd, const std::string& input);
// A shell script, with the interpreter's host path in $COMMAND_COM.
Result run_shell(const std::filesystem::path& cwd, const std::string& script);

using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

// Sets a file's or folder's modification time: "YYYY-MM-DD HH:MM" in UTC.
void set_time(const std::filesystem::path& p, const std::string& utc);
// Every file below a folder with its bytes ("sub/x" for one in a folder); a pipe shows as
// "(pipe)" and a symbolic link as "-> " and the last name of its target.
std::map<std::string, std::string> files_in(const std::filesystem::path& dir);
// Splits at CR LF.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace command_test
