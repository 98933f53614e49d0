// Whether a host path is a directory, as the internal commands ask before they treat a name
// as a folder to list, copy into or change to.
#pragma once

#include <string>

namespace command {

// Whether a host path is a directory (or a link to one).
bool is_directory(const std::string& host_path);

}  // namespace command
