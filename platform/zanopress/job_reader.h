// A print job's text, line by line, read from its file in blocks. A line longer than a
// piece comes in pieces, so that a job of any size, with lines of any length, takes no
// more memory than a piece and a block.
//
// Lines end in CR LF, CR or LF; a Ctrl-Z ends the text, as in every DOS text file. A last
// line without its end counts; nothing after the last line end is no line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zanopress {

// The most of one line that a reader gives at once.
inline constexpr std::size_t kLinePiece = 1 << 16;

class JobReader {
 public:
  // Reads the file open as `fd` from its start, and closes it at the end.
  explicit JobReader(int fd, std::size_t piece = kLinePiece);
  // Reads a text held in memory (which must outlive the reader).
  explicit JobReader(std::string_view text, std::size_t piece = kLinePiece);
  ~JobReader();
  JobReader(const JobReader&) = delete;
  JobReader& operator=(const JobReader&) = delete;

  // The next line without its end, or of a line longer than a piece its next piece (then
  // `more`, when given, is set: the line goes on); valid until the next call. False at the
  // end of the text, and on a read error (error() then says which).
  bool next(std::string_view& line, bool* more = nullptr);
  // Where the line that next() gives next begins, as a byte offset in the job.
  std::uint64_t offset() const { return base_ + pos_; }
  // Goes back (or on) to a line's or a piece's start that offset() gave.
  void seek(std::uint64_t offset);
  // The errno of a failed read, or 0.
  int error() const { return error_; }

 private:
  bool fill();

  int fd_ = -1;
  std::size_t piece_;
  std::string buffer_;      // what has been read of the file (fd mode)
  std::string_view data_;   // the bytes at hand: buffer_, or the text in memory
  std::uint64_t base_ = 0;  // the job offset of data_[0]
  std::size_t pos_ = 0;     // the next line's start in data_
  bool at_end_ = false;     // no more bytes come (end of file, or a Ctrl-Z in data_)
  int error_ = 0;
};

}  // namespace zanopress
