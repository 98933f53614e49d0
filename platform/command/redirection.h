// The standard handles of one command, redirected to files for as long as it runs.
#pragma once

#include <vector>

#include "platform/command/parser.h"

namespace command {

class Redirected {
 public:
  Redirected() = default;
  ~Redirected();  // puts every handle back as it was
  Redirected(const Redirected&) = delete;
  Redirected& operator=(const Redirected&) = delete;

  // Opens each target (NUL is the null device, CON the console) and puts it on its handle. False after a
  // message when one cannot be opened; the handles taken so far are put back.
  bool apply(const std::vector<Redirection>& redirections);
  // Puts an open descriptor (kept open by the caller) on a handle.
  void attach(int handle, int fd);

 private:
  struct Saved {
    int handle;
    int copy;  // -1 when the handle was closed before
  };
  void save(int handle);
  std::vector<Saved> saved_;
};

}  // namespace command
