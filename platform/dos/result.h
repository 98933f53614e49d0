// What a DOS operation gives back: the thing it made, or the error that kept it from being
// made (platform/host/result.h); Result<> for an operation that makes nothing.
//
//   const dos::Result<dos::Path> path = dos::resolve(name);
//   if (!path) return host::fail(path.error());
//   use(path->host);
#pragma once

#include "platform/dos/errors.h"
#include "platform/host/result.h"

namespace dos {

template <class T = void>
using Result = host::Result<T, Error>;

}  // namespace dos
