// What the tests of texts, channels and files share: which run-time error an operation
// raised, and a fresh working directory in which no channel is left open.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "console/channels.h"
#include "console/run_error.h"
#include "platform/dos/tests/temp_dir.h"

namespace console::testing {

// The number of the run-time error that `operation` raised, or 0 when it raised none.
inline int raised(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const RunError& e) {
    return e.code;
  }
  return 0;
}

class ChannelTest : public dos::testing::TempDir {
 protected:
  void TearDown() override {
    raised([] { chan_close({}); });
    dos::testing::TempDir::TearDown();
  }
};

}  // namespace console::testing
