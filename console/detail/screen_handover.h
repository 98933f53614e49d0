// Internal to the console: how the screen steps aside while another program uses the
// terminal, and takes it back afterwards.
#pragma once

namespace console::detail {

// Flushes the screen, puts the hardware cursor at the console's cursor in the normal
// shape, and hands the terminal over in its own (cooked) mode.
void screen_step_aside();

// Takes the terminal back: raw mode again, the cursor position that the child left
// becomes the console's (a cursor on row 25 gets one line end), the cursor shape follows
// the console's visibility again, and the next flush repaints everything.
void screen_take_back();

}  // namespace console::detail
