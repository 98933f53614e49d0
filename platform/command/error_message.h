// The interpreter's one message for each DOS error, as every internal command reports it.
#pragma once

#include <string_view>

#include "platform/dos/errors.h"

namespace command {

// The interpreter's message for a DOS error.
std::string_view error_message(dos::Error e);

}  // namespace command
