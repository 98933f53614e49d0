// Internal to the console: how DOS's reports on files become run-time errors.
#pragma once

#include "console/run_error.h"
#include "platform/dos/errors.h"

namespace console::detail {

// A device or disk failure that DOS reports through its critical-error interface. Not
// ready and an unknown medium read differently on a disk and on another device.
inline ErrorCode critical_error(dos::Error e, bool device) {
  switch (e) {
    case dos::Error::critical_sharing:
    case dos::Error::critical_write_protected: return 70;
    case dos::Error::critical_bad_unit: return 68;
    case dos::Error::critical_out_of_paper: return 27;
    case dos::Error::critical_write_fault: return 25;
    case dos::Error::critical_not_ready: return device ? 24 : 71;
    case dos::Error::critical_unknown_media: return device ? 57 : 72;
    default: return 57;
  }
}

// DOS refusing to open, read, write or delete: 70 for a sharing or lock violation, the
// critical-error table for a failing device, 75 for any other refusal.
inline ErrorCode refusal_error(dos::Error e, bool device) {
  if (dos::is_critical(e)) return critical_error(e, device);
  if (e == dos::Error::sharing_violation || e == dos::Error::lock_violation) return 70;
  return 75;
}

}  // namespace console::detail
