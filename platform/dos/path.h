// Drives and paths: DOS names (CP437, "\" or "/") on the host's file system (UTF-8).
//
// Drive C: is the host's root "/". Its current directory is the host's working
// directory. "." and ".." fold away. A component that does not exist exactly is found
// without regard to case when exactly one entry matches. The longest path is the host's
// (PATH_MAX), not DOS's 128 bytes, so that a deep working directory keeps working.
//
// Further drives: VERLINO_DRIVE_D=/some/dir (any letter but C, an absolute host path)
// maps drive D: onto that directory; each such drive keeps a current directory of its
// own, at first its root. A drive letter without a mapping is unknown.
//
// Characters that DOS does not allow in a name: the control codes 0x00-0x1F and 0x7F,
// and " + , ; < = > [ ] |, and ":" other than after a drive letter. "*" and "?" are
// wildcards; whether they are allowed is the operation's business. "." and "~" are
// ordinary characters, as they are in real names ("text1.tmp", "progra~1").
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/errors.h"
#include "platform/dos/result.h"

namespace dos {

struct Path {
  char drive = 'C';
  std::string dos;   // the full DOS path in CP437, letters upper-cased: "C:\HOME\ME\TEXT1.TMP"
  std::string host;  // the host path in UTF-8, in the host's own case where it exists
};

// Resolves a DOS name against the current drive and its current directory.
// Errors: invalid_name (a control character or a character that DOS forbids in names,
// or a host path longer than the host allows), invalid_drive (a drive that is not mapped),
// path_not_found (a relative name while the host's working directory no longer exists).
// A missing file is not an error here. The empty name names the current directory.
Result<Path> resolve(std::string_view name);

// Whether a DOS name holds a wildcard, "*" or "?".
bool has_wildcards(std::string_view name);

// Two resolved names denote one file: the same host file where both exist, the same
// host path where neither does.
bool same_file(const Path& a, const Path& b);

// What a name that was not found is: path_not_found when the directory that should hold
// it is missing, file_not_found otherwise.
Error missing_name(const Path& path);

// DOS's upper case of a CP437 character: a-z and the accented letters that have an upper
// case in CP437 (ä -> Ä). Names are compared through it.
char upper_case(char cp437);
std::string upper_case(std::string_view cp437);

// The current drive letter (upper case) and a drive's current directory as a full DOS
// path ("C:\HOME\ME" with the host's case kept).
char current_drive();
std::string current_directory(char drive);
// A resolved path as DOS shows it to the user, in the host's own spelling as
// current_directory has it: "C:\home\me\Brief.txt" where Path::dos is upper case.
std::string spelled(const Path& path);

// Makes `path` (not resolved by the caller) the current directory of its drive; the
// current drive does not change. Errors: path_not_found (missing, not a directory, or
// the empty name),
// access_denied, and those of resolve.
Result<> change_directory(std::string_view path);

// A host name is shown as host::shown_name gives it (CP437, "?" for what CP437 cannot
// show and for control codes).
// A DOS name (CP437) as the host stores it: UTF-8.
std::string name_to_host(std::string_view dos_name);

}  // namespace dos
