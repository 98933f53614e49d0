// Writing a whole file so that it is either complete or not there: the bytes go into a
// hidden temporary file in the same directory, which is renamed onto the name at the end
// and removed on any failure, also when SIGINT, SIGTERM or SIGHUP ends the program midway.
#pragma once

#include <string>
#include <string_view>

namespace zanopress {

// On failure returns false and sets `message` (one German line, CP437).
bool write_whole_file(const std::string& host_path, std::string_view bytes, std::string& message);

// The PDF's name beside a job: the job's extension replaced by ".pdf" ("text3.pdf" for
// "text3.tmp"), ".pdf" appended where it has none, and never the job's own name.
std::string pdf_name_beside(const std::string& job_path);

}  // namespace zanopress
