#include "platform/win/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

TEST(MovableMemory, BlockIsZeroedAndCountsItsLocks) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 16u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << i;
  std::memcpy(bytes, "kept", 5);
  EXPECT_EQ(GlobalLock(block), bytes);
  EXPECT_EQ(GlobalUnlock(block), TRUE);   // one lock left
  EXPECT_EQ(GlobalUnlock(block), FALSE);  // unlocked
  EXPECT_EQ(GlobalUnlock(block), FALSE);  // not locked at all
  EXPECT_STREQ(static_cast<char*>(GlobalLock(block)), "kept");
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(MovableMemory, ExhaustedMemoryGivesNoBlock) {
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, std::numeric_limits<std::size_t>::max() / 2), nullptr);
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
  EXPECT_EQ(GlobalSize(nullptr), 0u);
}
