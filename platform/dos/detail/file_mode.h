// Internal to platform/dos: DOS's attributes read from a host file's mode.
#pragma once

#include <sys/stat.h>

namespace dos::detail {

// Nobody may write it: DOS's read-only attribute.
inline bool read_only_mode(mode_t mode) {
  return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Neither a regular file nor a directory (a device, a pipe, a socket, a dangling link):
// DOS's system attribute.
inline bool system_mode(mode_t mode) {
  return !S_ISDIR(mode) && !S_ISREG(mode);
}

}  // namespace dos::detail
