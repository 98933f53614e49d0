// Where the pieces of verlino's tree lie, found from the running program's own executable
// (/proc/self/exe), never from a folder fixed when it was built: an installed tree that is
// moved to another folder keeps working.
//
// Installed:  PREFIX/bin/PROGRAM, PREFIX/lib/verlino/HELPER, PREFIX/share/verlino/FILE.
// Build tree: build/bin/PROGRAM and its helpers side by side, build/share/verlino/FILE.
#pragma once

#include <string>
#include <string_view>

namespace installed {

// The host folder that holds this program's executable, without a trailing "/"; "" when it
// cannot be told or is the root.
std::string program_folder();

// A helper program of verlino (the command interpreter): beside this program where it is
// there (the build tree), else in lib/verlino/ above it (an installed tree), the path it would
// have there when it is missing.
std::string helper_program(std::string_view name);

// A file that the programs share, such as the manual: share/verlino/NAME above this
// program's folder. The path, whether it exists or not.
std::string shared_file(std::string_view name);

}  // namespace installed
