// What an operation gives back: the thing it made, or the error that kept it from being
// made; for an operation that makes nothing, whether it was done. One template for the
// platform layers, each with its own error: dos::Result carries a dos::Error, zanopress's
// Result the German line (CP437) that says what went wrong.
//
//   const dos::Result<dos::Path> path = dos::resolve(name);
//   if (!path) return fail(path.error());
//   use(path->host);
//
// The error's empty value (E{}: Error::none, an empty line) stands for none, so that a
// failure always says why.
#pragma once

#include <utility>

namespace host {

template <class T, class E>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  // An error other than E{}.
  Result(E error) : error_(std::move(error)) {}

  explicit operator bool() const { return error_ == E{}; }
  // E{} when there is a value.
  const E& error() const { return error_; }

  // The value, or `fallback` where there is none.
  T value_or(T fallback) const { return *this ? value_ : std::move(fallback); }

  // The value; only where there is one.
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

 private:
  T value_{};
  E error_{};
};

// An operation that makes nothing: done, or the error that stopped it.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  // An error other than E{}.
  Result(E error) : error_(std::move(error)) {}

  explicit operator bool() const { return error_ == E{}; }
  // E{} when it was done.
  const E& error() const { return error_; }

  // The next step, `step()`, once this one is done; else this one's error.
  template <class Step>
  Result and_then(Step step) const {
    return *this ? Result(step()) : *this;
  }

 private:
  E error_{};
};

}  // namespace host
