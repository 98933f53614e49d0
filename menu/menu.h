// The menu program: the menu and its keys, the print job for the listing path, and the
// escaping of the listing for the print system.
#pragma once

#include <cstdint>

#include "console/text.h"

namespace menu {

// The path whose listing is printed; the only state the user changes. "C:\" at start.
extern console::Text listing_path;
// 0 until the first print job is built, then 1 for the rest of the run: whether the end
// deletes the job files.
extern std::int16_t job_files_built;

// Draws the menu and acts on its keys until Esc; ends the program.
[[noreturn]] void main_menu();

// Writes text1.tmp (the header), has the interpreter list `listing_path` into text2.tmp,
// doubles its "~" and joins both into text3.tmp, the print job.
void build_print_job();

// Makes `directory` current, then replaces every `search` in the lines of `file_name` by
// `replacement`, line by line, and leaves the result under the file's own name. An empty
// `search` does nothing at all.
void replace_in_file(const console::Text& directory, const console::Text& file_name,
                     const console::Text& search, const console::Text& replacement);

}  // namespace menu
