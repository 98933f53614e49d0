// The menu program's state: what its three routines share. The menu sets the listing path
// and reads the flag at its end; the print job builder reads the path and sets the flag.
#pragma once

#include <cstdint>

#include "console/text.h"

namespace menu {

// The path whose listing is printed; the only state the user changes. "C:\" at start.
extern console::Text listing_path;
// 0 until the first print job is built, then 1 for the rest of the run: whether the end
// deletes the job files.
extern std::int16_t job_files_built;

}  // namespace menu
