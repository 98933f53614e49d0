// What a DOS operation that makes something gives back: the thing, or the error that kept
// it from being made. Operations that make nothing give back the Error alone.
//
//   const dos::Result<dos::Path> path = dos::resolve(name);
//   if (!path) return fail(path.error());
//   use(path->host);
#pragma once

#include <utility>

#include "platform/dos/errors.h"

namespace dos {

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  // An error other than Error::none.
  Result(Error error) : error_(error) {}

  explicit operator bool() const { return error_ == Error::none; }
  // Error::none when there is a value.
  Error error() const { return error_; }

  // The value, or `fallback` where there is none.
  T value_or(T fallback) const { return *this ? value_ : std::move(fallback); }

  // The value; only where there is one.
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

 private:
  T value_{};
  Error error_ = Error::none;
};

}  // namespace dos
