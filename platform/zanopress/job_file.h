// Opening a print job's host file.
#pragma once

#include <string>

namespace zanopress {

// Opens the job for reading. Only a regular file is a job: a folder, a device, a FIFO or a
// socket is refused, and opening never waits (a FIFO without a writer does not hang the
// tool). Returns the descriptor, or -1 with `message` set to one German line (CP437) that
// names the file and what went wrong.
int open_job_file(const std::string& host_path, std::string& message);

// The message for a job that could not be read (`error` an errno).
std::string job_read_failure(const std::string& host_path, int error);

}  // namespace zanopress
