// The graphical display: the X server named by DISPLAY. Windows always has its screen; here
// the program must first find one, and says so clearly when there is none.
#pragma once

#include <string>

namespace win {

// Connects to the display, so that windows can be made, and gives "" on success. Otherwise
// gives the reason as one German sentence without the full stop. Losing the display later
// ends the program with a line on standard error and exit code 1.
std::string OpenDisplay(const char* program_name);

}  // namespace win
