// The print job for the listing path (menu/menu_state.h).
#pragma once

namespace menu {

// Writes text1.tmp (the header), has the interpreter list `listing_path` into text2.tmp,
// doubles its "~" and joins both into text3.tmp, the print job.
void build_print_job();

}  // namespace menu
