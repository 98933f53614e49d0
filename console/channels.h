// Numbered file channels (1 to 255) through which text files are written and read line
// by line. Names are CP437 DOS names.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "console/text.h"

namespace console {

inline constexpr int kModeInput = 1;
inline constexpr int kModeOutput = 2;

int chan_next_free();
void chan_open(const Text& name, int channel, int mode);
void chan_print_line(int channel, const Text& text);
void chan_read_line(int channel, Text& variable);
std::int16_t chan_at_end(int channel);  // kTrue or kFalse
// Closes the listed channels; an empty list closes every open channel.
void chan_close(std::initializer_list<int> channels);

}  // namespace console
