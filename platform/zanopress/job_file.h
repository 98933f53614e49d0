// Opening a print job's host file.
#pragma once

#include <string>

#include "platform/zanopress/result.h"

namespace zanopress {

// Opens the job for reading. Only a regular file is a job: a folder, a device, a FIFO or a
// socket is refused, and opening never waits (a FIFO without a writer does not hang the
// tool). Returns the descriptor, or the line that names the file and what went wrong.
Result<int> open_job_file(const std::string& host_path);

// The message for a job that could not be read (`error` an errno).
std::string job_read_failure(const std::string& host_path, int error);

}  // namespace zanopress
