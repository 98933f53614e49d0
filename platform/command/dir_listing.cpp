#include "platform/command/dir_listing.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/cp437/cp437.h"

namespace command {

namespace {

std::string right_aligned(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

std::string with_thousands(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, '.');
  return digits;
}

std::string listing_header(char drive, std::uint32_t serial, std::string_view dos_directory) {
  char number[16];
  std::snprintf(number, sizeof number, "%04X-%04X", static_cast<unsigned>(serial >> 16),
                static_cast<unsigned>(serial & 0xFFFF));
  std::string out;
  out += " Datenträger in Laufwerk "_cp437.view();
  out += drive;
  out += " hat keine Bezeichnung\r\n"_cp437.view();
  out += " Seriennummer des Datenträgers: "_cp437.view();
  out += number;
  out += "\r\n Verzeichnis von ";
  out += dos_directory;
  out += "\r\n\r\n";
  return out;
}

std::string listing_entry(const dos::Entry& entry) {
  const std::time_t when = static_cast<std::time_t>(entry.modified);
  std::tm local = {};
  localtime_r(&when, &local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d.%02d.%02d  %02d:%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_year % 100, local.tm_hour, local.tm_min);
  std::string out = stamp;
  out += entry.directory ? std::string{"    <DIR>         "} : right_aligned(with_thousands(entry.size), 18);
  out += ' ';
  out += entry.name;
  out += "\r\n";
  return out;
}

std::string listing_summary(std::uint64_t files, std::uint64_t bytes, std::uint64_t directories,
                            std::uint64_t free_bytes) {
  // Both byte counts end in column 40; a count too wide for that takes what it needs.
  constexpr std::size_t kEnd = 40;
  const std::string first = right_aligned(with_thousands(files), 9) + " Datei(en)";
  const std::string second = right_aligned(with_thousands(directories), 9) + " Verzeichnis(se)";
  auto count = [](const std::string& before, std::uint64_t n) {
    const std::string digits = with_thousands(n);
    return right_aligned(digits, std::max(kEnd - before.size(), digits.size() + 1));
  };
  return first + count(first, bytes) + " Byte\r\n" + second + count(second, free_bytes) + " Byte frei\r\n";
}

}  // namespace command
