// Internal to the console: how DOS's reports on files become run-time errors.
#pragma once

#include <utility>

#include "console/detail/error_numbers.h"
#include "console/run_error.h"
#include "console/text.h"
#include "platform/dos/errors.h"
#include "platform/dos/path.h"

namespace console::detail {

// A device or disk failure that DOS reports through its critical-error interface. Not
// ready and an unknown medium read differently on a disk and on another device.
inline ErrorCode critical_error(dos::Error e, bool device) {
  switch (e) {
    case dos::Error::critical_sharing:
    case dos::Error::critical_write_protected: return kAccessNotAllowed;
    case dos::Error::critical_bad_unit: return kDeviceUnavailable;
    case dos::Error::critical_out_of_paper: return kOutOfPaper;
    case dos::Error::critical_write_fault: return kDeviceFault;
    case dos::Error::critical_not_ready: return device ? kDeviceTimeout : kDiskNotReady;
    case dos::Error::critical_unknown_media: return device ? kDeviceIoError : kMediumError;
    default: return kDeviceIoError;
  }
}

// DOS refusing to open, read, write or delete: 70 for a sharing or lock violation, the
// critical-error table for a failing device, 75 for any other refusal.
inline ErrorCode refusal_error(dos::Error e, bool device) {
  if (dos::is_critical(e)) return critical_error(e, device);
  if (e == dos::Error::sharing_violation || e == dos::Error::lock_violation) return kAccessNotAllowed;
  return kAccessError;
}

// Resolves a name where a file is opened, deleted or renamed: an unknown drive raises 68,
// a forbidden character 64, and a working directory that no longer exists
// `missing_directory`.
inline dos::Path resolved_name(const Text& name, ErrorCode missing_directory) {
  dos::Result<dos::Path> path = dos::resolve(name.bytes());
  switch (path.error()) {
    case dos::Error::none: return std::move(*path);
    case dos::Error::invalid_drive: run_error(kDeviceUnavailable);
    case dos::Error::path_not_found: run_error(missing_directory);
    default: run_error(kBadFileName);
  }
}

}  // namespace console::detail
