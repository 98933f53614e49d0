// DOS's error numbers, onto which the host's errors map as a DOS user would expect.
#pragma once

namespace dos {

// DOS extended error codes (INT 21h function 59h), and the critical errors of INT 24h
// (device and disk failures) offset by kCritical so that both fit one number.
enum class Error : int {
  none = 0,
  file_not_found = 2,
  path_not_found = 3,
  too_many_open_files = 4,
  access_denied = 5,
  invalid_handle = 6,
  memory_chain_destroyed = 7,
  insufficient_memory = 8,
  bad_format = 11,
  invalid_drive = 15,
  not_same_device = 17,
  no_more_files = 18,
  sharing_violation = 32,
  lock_violation = 33,
  disk_full = 39,  // DOS itself reports a short write; the host's ENOSPC lands here
  file_exists = 80,
  cannot_make = 82,
  invalid_name = 123,  // a name that DOS does not allow: a forbidden character

  // Critical errors: DOS's INT 24h codes + 0x100.
  critical_write_protected = 0x100,
  critical_bad_unit = 0x101,
  critical_not_ready = 0x102,
  critical_unknown_media = 0x107,
  critical_out_of_paper = 0x109,
  critical_write_fault = 0x10A,
  critical_read_fault = 0x10B,
  critical_general_failure = 0x10C,
  critical_sharing = 0x10D,
};

constexpr bool is_critical(Error e) {
  return static_cast<int>(e) >= 0x100;
}

// The host's errno as DOS would report it. EIO, ENXIO and EROFS become critical errors.
Error from_errno(int host_errno);

// The same for an operation on a directory or a path as a whole, where a missing name is a
// missing path.
Error path_error_from_errno(int host_errno);

}  // namespace dos
