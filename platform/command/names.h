// File names as the internal commands take them: a folder and a last name that may hold
// wildcards, the files that such a name matches, and the switches that touch a name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/command/parser.h"
#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/dos/listing.h"
#include "platform/dos/path.h"
#include "platform/dos/result.h"

namespace command {

// Splits a DOS name after its last "\" or "/" (or after "X:"): "SUB\*.TXT" gives "SUB\"
// and "*.TXT", "*.TXT" gives "" and "*.TXT".
void split_last(std::string_view name, std::string& folder, std::string& last);

// A name inside a resolved folder.
dos::Path inside(const dos::Path& folder, const dos::Entry& entry);

// What `name` names: without wildcards the one file or directory, with wildcards every
// entry of its folder whose name matches, in the order of their names, so that what COPY
// lists and joins does not depend on how the host keeps its directory. Nothing found is file_not_found, or
// path_not_found when the folder is missing. `files_only` takes files with normal
// attributes only, as COPY and DEL do: directories, hidden files (a leading ".") and
// system files (devices, pipes, dangling links) are left out, so that "DEL *.*" spares
// them as DOS spared its hidden and system files.
dos::Result<std::vector<dos::Found>> find_matches(std::string_view name, bool files_only);

// The command with every switch that touches a name made a word of its own: "dir *.txt/o"
// is DIR "*.txt" "/o", "copy a.txt/b b.txt" is COPY "a.txt" "/b" "b.txt". A "/" inside an
// unquoted word starts a switch where the text before it cannot be a folder: it holds
// wildcards or names a file. Elsewhere it separates names as "\" does, so that
// "cd sub/unter" and a path that does not exist ("dir C:/fehlt/x") stay one name.
Simple switches_apart(const Simple& command);

}  // namespace command
