// A print job's text, line by line, read from its file in blocks: a job of any size takes
// no more memory than its longest line.
//
// Lines end in CR LF, CR or LF; a Ctrl-Z ends the text, as in every DOS text file. A last
// line without its end counts; nothing after the last line end is no line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zanopress {

class JobReader {
 public:
  // Reads the file open as `fd` from its start, and closes it at the end.
  explicit JobReader(int fd);
  // Reads a text held in memory (which must outlive the reader).
  explicit JobReader(std::string_view text);
  ~JobReader();
  JobReader(const JobReader&) = delete;
  JobReader& operator=(const JobReader&) = delete;

  // The next line, without its end; valid until the next call. False at the end of the
  // text, and on a read error (error() then says which).
  bool next(std::string_view& line);
  // Where the line that next() gives next begins, as a byte offset in the job.
  std::uint64_t offset() const { return base_ + pos_; }
  // Goes back (or on) to a line's start that offset() gave.
  void seek(std::uint64_t offset);
  // The errno of a failed read, or 0.
  int error() const { return error_; }

 private:
  bool fill();

  int fd_ = -1;
  std::string buffer_;      // what has been read of the file (fd mode)
  std::string_view data_;   // the bytes at hand: buffer_, or the text in memory
  std::uint64_t base_ = 0;  // the job offset of data_[0]
  std::size_t pos_ = 0;     // the next line's start in data_
  bool at_end_ = false;     // no more bytes come (end of file, or a Ctrl-Z in data_)
  int error_ = 0;
};

}  // namespace zanopress
