// The moment of printing, from the host's local clock, as the date and time directives
// show it.
#pragma once

#include <ctime>

#include "platform/zanopress/layout.h"

namespace zanopress {

PrintTime print_time_at(std::time_t moment);
PrintTime print_time_now();

}  // namespace zanopress
