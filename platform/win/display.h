// The graphical display: the X server named by DISPLAY. Windows always has its screen; here
// the program must first find one, and says so clearly when there is none.
#pragma once

#include <functional>
#include <string>

namespace win {

// Connects to the display, so that windows can be made, and gives "" on success. Otherwise
// gives the reason as one German sentence without the full stop. Losing the display later
// ends the program with a line on standard error and exit code 1.
// Also sets the toolkit's font and scroll bar sizes for the display's scale.
// `meanwhile`, when given, runs on a thread of its own while the toolkit sets itself up on the
// display that answered (some milliseconds of round trips to the X server), and has ended when
// this returns; it must not change the environment, which the toolkit reads then.
std::string OpenDisplay(const char* program_name, const std::function<void()>& meanwhile = {});

// A length of the program's windows at 96 dpi, in pixels of the open display. The windows and
// their fonts are drawn larger by the display's scale: the desktop's font resolution (the
// Xft.dpi resource) / 96, else the screen's own resolution / 96. It goes in steps of a quarter,
// as the desktops' scales do, so that a screen of 100 dpi still draws at 1 and 192 dpi at
// exactly 2; it is never below 1.
int Scaled(int length);

// Closes the display, once the program's windows are gone.
void CloseDisplay();

}  // namespace win
