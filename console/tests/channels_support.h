// What the tests of texts, channels and files share: a fresh working directory in which
// no channel is left open.
#pragma once

#include <gtest/gtest.h>

#include "console/channels.h"
#include "console/tests/raised.h"
#include "tests/support/temp_folder.h"

namespace console_test {

class ChannelTest : public test_support::TempFolderTest {
 protected:
  void TearDown() override {
    raised([] { console::chan_close({}); });
    test_support::TempFolderTest::TearDown();
  }
};

}  // namespace console_test
