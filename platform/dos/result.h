// What a DOS operation that makes something gives back: the thing, or the error that kept
// it from being made (platform/host/result.h). Operations that make nothing give back the
// Error alone.
//
//   const dos::Result<dos::Path> path = dos::resolve(name);
//   if (!path) return host::fail(path.error());
//   use(path->host);
#pragma once

#include "platform/dos/errors.h"
#include "platform/host/result.h"

namespace dos {

template <class T>
using Result = host::Result<T, Error>;

}  // namespace dos
