// Which run-time error an operation raised, for the tests of single operations.
#pragma once

#include <functional>

#include "console/run_error.h"

namespace console_test {

// The number of the run-time error that `operation` raised, or 0 when it raised none.
inline int raised(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const console::RunError& e) {
    return e.code;
  }
  return 0;
}

}  // namespace console_test
