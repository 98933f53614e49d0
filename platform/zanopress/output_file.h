// Where zanprint's PDF goes, written as it is made, so that a long job never sits whole
// in memory.
//
// - A regular file or a new name is written whole or not at all: the bytes go into a new
//   file in the same folder that has no name (host::NewFile; a hidden one where the file
//   system makes no unnamed files), which takes the name when it is complete. No failure
//   and no signal leaves a part of it behind. Through a symbolic link it is the link's
//   target that is replaced.
// - A descriptor that the user names (/dev/stdout, /dev/fd/N, /proc/self/fd/N, "-" for
//   standard output) is written through as the shell opened it: a file opened for
//   appending gets the PDF at its end, and nothing is replaced.
// - Anything else that the user names (a device, a FIFO, a link to a file that is not there
//   yet) is written in place, and a failed write is reported. A FIFO waits for a reader,
//   and a reader that stops reading is waited for, at most the bound that open_as_asked()
//   is given, then the failure says that no one reads.
// - Beside a job the PDF takes the first free name of text3.pdf, text3-2.pdf, text3-3.pdf
//   ..., taken exclusively, so that nothing printed before is replaced and two tools at
//   once never take the same name.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/host/new_file.h"
#include "platform/zanopress/result.h"

namespace zanopress {

class PdfFile {
 public:
  PdfFile() = default;
  ~PdfFile();
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;

  // Each gives back the line that says why, when it fails.
  // The file that `zanprint --pdf OUT` names; a FIFO's reader, and each write to it, is
  // waited for at most `bound`.
  Result<> open_as_asked(const std::string& out, std::chrono::milliseconds bound);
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
  std::string failure(const std::string& shown, int error) const;
  // 0, or the errno of what failed.
  int sync();

  enum class Mode { none, replace, in_place, beside };
  Mode mode_ = Mode::none;
  host::NewFile made_;  // replace and beside
  int fd_ = -1;
  bool owns_fd_ = false;
  int write_error_ = 0;
  // The longest wait for a reader to take more: a FIFO's bound, a second elsewhere.
  std::chrono::milliseconds stall_bound_{1000};
  std::string target_;  // the name to take (replace), or the job (beside)
  std::string name_;
  int beside_error_ = 0;  // why the new file is not in the job's folder, or 0
};

// The PDF's first name beside a job: the job's extension replaced by ".pdf" ("text3.pdf"
// for "text3.tmp"), ".pdf" appended where it has none, and never the job's own name.
std::string pdf_name_beside(const std::string& job_path);
// The n-th name (n from 1): "text3.pdf", "text3-2.pdf", "text3-3.pdf", ...
std::string pdf_name_beside(const std::string& job_path, int n);

}  // namespace zanopress
