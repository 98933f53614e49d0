// What an operation gives back: the thing it made, or the error that kept it from being
// made; for an operation that makes nothing (Result<>), whether it was done. One template
// for the platform layers, each with its own error: dos::Result carries a dos::Error,
// zanopress's Result the German line (CP437) that says what went wrong.
//
//   dos::Result<dos::Path> resolve(std::string_view name) {
//     if (name.empty()) return host::fail(dos::Error::path_not_found);
//     return dos::Path{...};
//   }
//   const dos::Result<dos::Path> path = dos::resolve(name);
//   if (!path) return host::fail(path.error());
//   use(path->host);
//
// A value converts to a Result on its own; a failure is made only by host::fail, so that
// a Result whose value has the error's type (a Result<std::string, std::string>) still
// tells the two apart. The error's empty value (E{}: Error::none, an empty line) stands
// for none, so that a failure always says why.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

namespace host {

// The error of a failed operation, on its way to the Result that carries it.
template <class E>
struct [[nodiscard]] Failure {
  E error;
};

// A failed Result; `error` is other than E{}.
template <class E>
Failure<std::decay_t<E>> fail(E&& error) {
  return {std::forward<E>(error)};
}

template <class T, class E>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  template <class G>
  requires std::constructible_from<E, G> Result(Failure<G> failure) : error_(std::move(failure.error)) {}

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
  // Done.
  Result() = default;
  template <class G>
  requires std::constructible_from<E, G> Result(Failure<G> failure) : error_(std::move(failure.error)) {}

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
