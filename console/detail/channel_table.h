// Internal to the console: what the file operations need to know of the open channels.
#pragma once

#include "platform/dos/path.h"

namespace console::detail {

// Whether `path` names a file that is open on any channel.
bool channel_holds(const dos::Path& path);

}  // namespace console::detail
