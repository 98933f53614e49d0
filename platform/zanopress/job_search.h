// Where the print job that a command line names lies. The tools are DOS programs, and a
// DOS user names files without regard to case ("TEXT3.TMP" for text3.tmp), and names
// the manual anleit.txt without a folder wherever they are.
#pragma once

#include <string>

namespace zanopress {

struct FoundJob {
  std::string path;               // the host file to read: the name as given when nothing matched
  bool in_shared_folder = false;  // found among verlino's shared files, not where it was named
};

// The file `name` (a host name, UTF-8) names: itself where it exists; else the file that
// the DOS layer finds for it (each missing part matched without regard to case when
// exactly one entry fits), given in the same form, relative where `name` is; else, for a
// name without a folder, the file of that name in verlino's shared folder
// (share/verlino, where the manual is installed), found the same way.
FoundJob find_job(const std::string& name);

}  // namespace zanopress
