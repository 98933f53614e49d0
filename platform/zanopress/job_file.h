// Reading a print job from its host file.
#pragma once

#include <string>

namespace zanopress {

// Reads the whole file. On failure returns false and sets `message` to one German line
// (CP437) that names the file and what went wrong.
bool read_job_file(const std::string& host_path, std::string& bytes, std::string& message);

}  // namespace zanopress
