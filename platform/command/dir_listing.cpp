#include "platform/command/dir_listing.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/cp437/cp437.h"

namespace command {

namespace {

// The digits of n, with separators, written backwards into the end of `buffer`; returns
// where they begin.
char* number_end_first(char* end, std::uint64_t n, bool separators) {
  char* at = end;
  int digits = 0;
  do {
    if (separators && digits > 0 && digits % 3 == 0) *--at = '.';
    *--at = static_cast<char>('0' + n % 10);
    n /= 10;
    ++digits;
  } while (n != 0);
  return at;
}

// n right-aligned in `width` columns, or as wide as it needs.
void append_right(std::string& out, std::uint64_t n, std::size_t width, bool separators) {
  char buffer[32];
  char* const end = buffer + sizeof buffer;
  const char* begin = number_end_first(end, n, separators);
  const auto size = static_cast<std::size_t>(end - begin);
  if (size < width) out.append(width - size, ' ');
  out.append(begin, size);
}

void two_digits(char* at, int n) {
  at[0] = static_cast<char>('0' + n / 10 % 10);
  at[1] = static_cast<char>('0' + n % 10);
}

// A summary line: the count in 9 columns and its word, then the bytes so that they end
// in column 40, or as wide as a count too wide for that needs.
void append_summary(std::string& out, std::uint64_t count, std::string_view word, std::uint64_t bytes,
                    std::string_view unit, bool separators) {
  constexpr std::size_t kEnd = 40;
  const std::size_t begin = out.size();
  append_right(out, count, 9, separators);
  out += word;
  const std::size_t before = out.size() - begin;
  char buffer[32];
  char* const end = buffer + sizeof buffer;
  const auto digits = static_cast<std::size_t>(end - number_end_first(end, bytes, separators));
  append_right(out, bytes, std::max(before < kEnd ? kEnd - before : 0, digits + 1), separators);
  out += unit;
}

}  // namespace

void append_number(std::string& out, std::uint64_t n, bool separators) {
  append_right(out, n, 0, separators);
}

void append_volume(std::string& out, char drive, std::uint32_t serial) {
  char number[16];
  std::snprintf(number, sizeof number, "%04X-%04X", static_cast<unsigned>(serial >> 16),
                static_cast<unsigned>(serial & 0xFFFF));
  out += " Datenträger in Laufwerk "_cp437.view();
  out += drive;
  out += " hat keine Bezeichnung\r\n"_cp437.view();
  out += " Seriennummer des Datenträgers: "_cp437.view();
  out += number;
  out += "\r\n";
}

void append_directory(std::string& out, std::string_view dos_directory) {
  out += " Verzeichnis von ";
  out += dos_directory;
  out += "\r\n\r\n";
}

void append_entry(std::string& out, std::int64_t modified, bool directory, std::uint64_t size,
                  std::string_view name, bool separators) {
  const std::time_t when = static_cast<std::time_t>(modified);
  std::tm local = {};
  localtime_r(&when, &local);
  char stamp[17] = {'0', '0', '.', '0', '0', '.', '0', '0', ' ', ' ', '0', '0', ':', '0', '0'};
  two_digits(stamp, local.tm_mday);
  two_digits(stamp + 3, local.tm_mon + 1);
  two_digits(stamp + 6, local.tm_year % 100);
  two_digits(stamp + 10, local.tm_hour);
  two_digits(stamp + 13, local.tm_min);
  out.append(stamp, 15);
  if (directory)
    out += "    <DIR>         ";
  else
    append_right(out, size, 18, separators);
  out += ' ';
  out += name;
  out += "\r\n";
}

void append_files(std::string& out, std::uint64_t files, std::uint64_t bytes, bool separators) {
  append_summary(out, files, " Datei(en)", bytes, " Byte\r\n", separators);
}

void append_directories(std::string& out, std::uint64_t directories, std::uint64_t free_bytes,
                        bool separators) {
  append_summary(out, directories, " Verzeichnis(se)", free_bytes, " Byte frei\r\n", separators);
}

void append_totals_title(std::string& out) {
  out += "     Anzahl der angezeigten Dateien:\r\n";
}

void WideRows::add(std::string_view name, bool directory) {
  constexpr std::size_t kColumn = 16, kWidth = 80;
  const std::size_t size = name.size() + (directory ? 2 : 0);
  const std::size_t taken = (size / kColumn + 1) * kColumn;  // at least one blank after it
  if (column_ > 0 && column_ + taken > kWidth) finish();
  out_.append(column_ - written_, ' ');
  if (directory) out_ += '[';
  out_ += name;
  if (directory) out_ += ']';
  written_ = column_ + size;
  column_ += taken;
  if (column_ >= kWidth) finish();
}

void WideRows::finish() {
  if (column_ == 0) return;
  out_ += "\r\n";
  column_ = written_ = 0;
}

}  // namespace command
