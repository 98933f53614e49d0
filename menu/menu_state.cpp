#include "menu/menu_state.h"

namespace menu {

console::Text listing_path;
std::int16_t job_files_built = 0;

}  // namespace menu
