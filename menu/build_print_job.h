// The print job for the listing path, and the state of the menu program that it reads.
#pragma once

#include <cstdint>

#include "console/text.h"

namespace menu {

// The path whose listing is printed; the only state the user changes. "C:\" at start.
extern console::Text listing_path;
// 0 until the first print job is built, then 1 for the rest of the run: whether the end
// deletes the job files.
extern std::int16_t job_files_built;

// Writes text1.tmp (the header), has the interpreter list `listing_path` into text2.tmp,
// doubles its "~" and joins both into text3.tmp, the print job.
void build_print_job();

}  // namespace menu
