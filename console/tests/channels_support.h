// What the tests of texts, channels and files share: a fresh working directory in which
// no channel is left open.
#pragma once

#include <gtest/gtest.h>

#include "console/channels.h"
#include "console/tests/raised.h"
#include "platform/dos/tests/temp_dir.h"

namespace console::testing {

class ChannelTest : public dos::testing::TempDir {
 protected:
  void TearDown() override {
    raised([] { chan_close({}); });
    dos::testing::TempDir::TearDown();
  }
};

}  // namespace console::testing
