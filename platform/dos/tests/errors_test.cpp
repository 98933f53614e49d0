#include "platform/dos/errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace dos {
namespace {

TEST(FromErrno, MapsHostErrorsAsADosUserExpects) {
  struct Case {
    int host;
    Error dos;
  };
  const std::vector<Case> cases = {
      {0, Error::none},
      {ENOENT, Error::file_not_found},
      {ENOTDIR, Error::path_not_found},
      {EACCES, Error::access_denied},
      {EPERM, Error::access_denied},
      {EISDIR, Error::access_denied},
      {EMFILE, Error::too_many_open_files},
      {ENFILE, Error::too_many_open_files},
      {ENOSPC, Error::disk_full},
      {EBUSY, Error::sharing_violation},
      {ETXTBSY, Error::sharing_violation},
      {EEXIST, Error::file_exists},
      {EXDEV, Error::not_same_device},
      {ENOEXEC, Error::bad_format},
      {EROFS, Error::critical_write_protected},
      {ENXIO, Error::critical_not_ready},
      {EMEDIUMTYPE, Error::critical_unknown_media},
      {EIO, Error::critical_general_failure},
      {EINVAL, Error::access_denied},
  };
  for (const Case& c : cases) EXPECT_EQ(from_errno(c.host), c.dos) << c.host;
  EXPECT_TRUE(is_critical(Error::critical_write_protected));
  EXPECT_FALSE(is_critical(Error::disk_full));
}

TEST(PathErrorFromErrno, MakesAMissingNameAMissingPathAndLeavesTheRest) {
  EXPECT_EQ(path_error_from_errno(ENOENT), Error::path_not_found);
  EXPECT_EQ(path_error_from_errno(ENOTDIR), Error::path_not_found);
  EXPECT_EQ(path_error_from_errno(EACCES), Error::access_denied);
  EXPECT_EQ(path_error_from_errno(EROFS), Error::critical_write_protected);
}

}  // namespace
}  // namespace dos
