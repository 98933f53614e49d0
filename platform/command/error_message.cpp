#include "platform/command/error_message.h"

#include "platform/command/messages.h"

namespace command {

std::string_view error_message(dos::Error e) {
  switch (e) {
    case dos::Error::file_not_found: return message::kFileNotFound;
    case dos::Error::path_not_found: return message::kPathNotFound;
    case dos::Error::access_denied:
    case dos::Error::sharing_violation:
    case dos::Error::lock_violation: return message::kAccessDenied;
    case dos::Error::invalid_drive: return message::kInvalidDrive;
    case dos::Error::invalid_name: return message::kInvalidName;
    case dos::Error::disk_full: return message::kDiskFull;
    default: return message::kDeviceError;
  }
}

}  // namespace command
