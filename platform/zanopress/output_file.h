// Where zanprint's PDF goes, written as it is made, so that a long job never sits whole
// in memory.
//
// - A regular file or a new name is written whole or not at all: the bytes go into a
//   hidden temporary file in the same folder, which takes the name when it is complete and
//   is removed on any failure, also when SIGINT, SIGTERM or SIGHUP ends the program midway.
//   Through a symbolic link it is the link's target that is replaced.
// - Anything else that the user names (a device, a FIFO, "-" for standard output, a link to
//   a file that is not there yet) is written in place, and a failed write is reported.
// - Beside a job the PDF takes the first free name of text3.pdf, text3-2.pdf, text3-3.pdf
//   ..., taken exclusively, so that nothing printed before is replaced and two tools at
//   once never take the same name.
#pragma once

#include <string>
#include <string_view>

#include "platform/zanopress/result.h"

namespace zanopress {

class PdfFile {
 public:
  PdfFile() = default;
  ~PdfFile();  // removes a temporary file that did not become a PDF
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;

  // Each gives back the line that says why, when it fails.
  // The file that `zanprint --pdf OUT` names.
  Result<> open_as_asked(const std::string& out);
  // A temporary file in the folder of `job_path` that keep_beside() names after it
  // (text3.tmp: text3.pdf); the printer reads it back through fd().
  Result<> open_beside(const std::string& job_path);

  // Appends bytes; after a write failed, each write fails with the line that finish() or
  // keep_beside() would give.
  Result<> write(std::string_view bytes);
  // The descriptor, open for reading as well for a file beside the job.
  int fd() const { return fd_; }

  // Completes the file as opened by open_as_asked().
  Result<> finish();
  // Completes the file beside the job under the first free name.
  Result<> keep_beside();
  // The name that the PDF went to (host path), after finish() or keep_beside().
  const std::string& name() const { return name_; }

 private:
  // Each gives back 0, or the errno of what failed.
  int create_temporary(const std::string& dir);
  int sync_and_close();

  enum class Mode { none, replace, in_place, beside };
  Mode mode_ = Mode::none;
  int fd_ = -1;
  bool owns_fd_ = true;
  int write_error_ = 0;
  std::string target_;  // the name to take (replace), or the job (beside)
  std::string name_;
  int beside_error_ = 0;  // why the temporary is not in the job's folder, or 0
};

// The PDF's first name beside a job: the job's extension replaced by ".pdf" ("text3.pdf"
// for "text3.tmp"), ".pdf" appended where it has none, and never the job's own name.
std::string pdf_name_beside(const std::string& job_path);
// The n-th name (n from 1): "text3.pdf", "text3-2.pdf", "text3-3.pdf", ...
std::string pdf_name_beside(const std::string& job_path, int n);

}  // namespace zanopress
