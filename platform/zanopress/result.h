// What a zanopress operation gives back: the thing it made, or the one German line (CP437)
// that says what went wrong; Result<> for an operation that makes nothing.
//
//   const zanopress::Result<int> fd = zanopress::open_job_file(path);
//   if (!fd) return host::fail(fd.error());
#pragma once

#include <string>

#include "platform/host/result.h"

namespace zanopress {

template <class T = void>
using Result = host::Result<T, std::string>;

}  // namespace zanopress
