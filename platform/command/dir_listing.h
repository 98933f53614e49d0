// The lines of a DIR listing, in the German DOS wording. Entries take the layout that
// came after DOS, because long names do not fit the 8.3 columns: date (TT.MM.JJ), time
// (HH:MM), <DIR> or the size with "." between thousands, and the full name last.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/listing.h"

namespace command {

// 1234567 -> "1.234.567"
std::string with_thousands(std::uint64_t n);

// The header: volume, serial number, directory, an empty line. CR LF after each.
std::string listing_header(char drive, std::uint32_t serial, std::string_view dos_directory);

// One entry's line, CR LF included; the time in the local time zone.
std::string listing_entry(const dos::Entry& entry);

// The two summary lines: files and their bytes, directories and the free bytes.
std::string listing_summary(std::uint64_t files, std::uint64_t bytes, std::uint64_t directories,
                            std::uint64_t free_bytes);

}  // namespace command
