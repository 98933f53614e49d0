// Internal to the console, from its channels: what the file operations need to know of the
// open channels, and the one formatting path of the screen print and the channel print.
#pragma once

#include <string_view>

#include "platform/dos/path.h"

namespace console::detail {

// Whether `path` names a file that is open on any channel.
bool channel_holds(const dos::Path& path);

// The screen print and the channel print are one formatting path. chan_select_output
// routes exactly the one print operation that follows it to a channel; the print path
// takes that choice and hands the bytes to the channel.

// Chooses `channel` for the next print (52 when not open, 54 when it is an input channel).
void chan_select_output(int channel);
// The channel chosen for this print, or 0 for the screen; the choice is used up by taking it.
int take_selected_output();
// Writes bytes to an open output channel through its buffer (61, 70, 75).
void channel_write(int channel, std::string_view bytes);

}  // namespace console::detail
