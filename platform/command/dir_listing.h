// The lines of a DIR listing, in the German DOS wording, each appended to the text being
// written and ended with CR LF. Entries take the layout that came after DOS, because
// long names do not fit the 8.3 columns: date (TT.MM.JJ), time (HH:MM), <DIR> or the
// size with "." between thousands (none with /-C), and the full name last.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace command {

// 1234567 -> "1.234.567", or "1234567" without separators.
void append_number(std::string& out, std::uint64_t n, bool separators);

// The volume's two lines: its label and serial number.
void append_volume(std::string& out, char drive, std::uint32_t serial);
// The directory's line and an empty one.
void append_directory(std::string& out, std::string_view dos_directory);

// One entry's line; the time in the local time zone.
void append_entry(std::string& out, std::int64_t modified, bool directory, std::uint64_t size,
                  std::string_view name, bool separators);

// The summary's lines: the files and their bytes; the directories and the free bytes.
void append_files(std::string& out, std::uint64_t files, std::uint64_t bytes, bool separators);
void append_directories(std::string& out, std::uint64_t directories, std::uint64_t free_bytes,
                        bool separators);

// The line before the totals of a listing with subfolders.
void append_totals_title(std::string& out);

// A listing in five columns of 16 (/W): names, folders in brackets; a name too long for
// its column takes the next ones too. Rows end with CR LF, without trailing blanks.
class WideRows {
 public:
  explicit WideRows(std::string& out) : out_(out) {}
  void add(std::string_view name, bool directory);
  // Ends the last row, if one is begun.
  void finish();

 private:
  std::string& out_;
  std::size_t column_ = 0;   // where the next name of the row begins
  std::size_t written_ = 0;  // where what is written of the row ends
};

}  // namespace command
