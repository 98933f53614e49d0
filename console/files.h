// The file operations of the menu program: deleting with wildcards, renaming, and
// changing the current directory. Names are CP437 DOS names.
#pragma once

#include "console/text.h"

namespace console {

void file_delete(const Text& name);  // wildcards allowed
void file_rename(const Text& old_name, const Text& new_name);
void file_change_dir(const Text& path);

}  // namespace console
