// Drives and paths: DOS names (CP437, "\" or "/") on the host's file system (UTF-8).
//
// Drive C: is the host's root "/". Its current directory is the host's working
// directory. "." and ".." fold away. A component that does not exist exactly is found
// without regard to case when exactly one entry matches. The longest path is the host's.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/errors.h"

namespace dos {

struct Path {
  char drive = 'C';
  std::string dos;   // the full DOS path in CP437, letters upper-cased: "C:\HOME\ME\TEXT1.TMP"
  std::string host;  // the host path in UTF-8, in the host's own case where it exists
};

// Resolves a DOS name against the current drive and its current directory.
// Errors: invalid_name (a control character or a character that DOS forbids in names),
// invalid_drive (a drive that is not mapped). A missing file is not an error here.
Error resolve(std::string_view name, Path& out);

// The current drive letter (upper case) and a drive's current directory as a full DOS
// path ("C:\HOME\ME" with the host's case kept).
char current_drive();
std::string current_directory(char drive);

// Makes `path` (not resolved by the caller) the current directory of its drive; the
// current drive does not change.
Error change_directory(std::string_view path);

// A host name (UTF-8) as DOS shows it: CP437, "?" for what CP437 cannot show.
std::string name_from_host(std::string_view host_name);
// A DOS name (CP437) as the host stores it: UTF-8.
std::string name_to_host(std::string_view dos_name);

}  // namespace dos
