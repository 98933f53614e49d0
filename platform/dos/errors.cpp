#include "platform/dos/errors.h"

#include <cerrno>

namespace dos {

Error from_errno(int host_errno) {
  switch (host_errno) {
    case 0: return Error::none;
    // A missing name: whether the file or the path above it is missing is for the
    // operation to tell (it knows which directory it looked in).
    case ENOENT: return Error::file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return Error::path_not_found;
    case EACCES:
    case EPERM:
    case EISDIR:     // DOS refuses to open a directory as a file
    case ENOTEMPTY:  // and to remove a directory that still holds entries
      return Error::access_denied;
    case EMFILE:
    case ENFILE: return Error::too_many_open_files;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Error::disk_full;
    case EBUSY:
    case ETXTBSY: return Error::sharing_violation;
    case EEXIST: return Error::file_exists;
    case EXDEV: return Error::not_same_device;
    case EBADF: return Error::invalid_handle;
    case ENOMEM: return Error::insufficient_memory;
    case EILSEQ: return Error::invalid_name;
    case ENOEXEC: return Error::bad_format;
    // Device and medium failures, which DOS reports through its critical-error interface.
    case EROFS: return Error::critical_write_protected;
    case ENODEV: return Error::critical_bad_unit;
    case ENXIO:
    case ENOMEDIUM:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH: return Error::critical_not_ready;
    case EMEDIUMTYPE: return Error::critical_unknown_media;
    case EIO:
    case ESTALE: return Error::critical_general_failure;
    default: return Error::access_denied;
  }
}

Error path_error_from_errno(int host_errno) {
  const Error e = from_errno(host_errno);
  return e == Error::file_not_found ? Error::path_not_found : e;
}

}  // namespace dos
