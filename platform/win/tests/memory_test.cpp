#include "platform/win/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

TEST(MovableMemory, BlockIsZeroedAndCountsItsLocks) {
  win::HGLOBAL block = win::GlobalAlloc(win::GMEM_MOVEABLE, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(win::GlobalSize(block), 16u);
  auto* bytes = static_cast<unsigned char*>(win::GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << i;
  std::memcpy(bytes, "kept", 5);
  EXPECT_EQ(win::GlobalLock(block), bytes);
  EXPECT_EQ(win::GlobalUnlock(block), win::TRUE);   // one lock left
  EXPECT_EQ(win::GlobalUnlock(block), win::FALSE);  // unlocked
  EXPECT_EQ(win::GlobalUnlock(block), win::FALSE);  // not locked at all
  EXPECT_STREQ(static_cast<char*>(win::GlobalLock(block)), "kept");
  win::GlobalUnlock(block);
  EXPECT_EQ(win::GlobalFree(block), nullptr);
}

TEST(MovableMemory, ExhaustedMemoryGivesNoBlock) {
  EXPECT_EQ(win::GlobalAlloc(win::GMEM_MOVEABLE, std::numeric_limits<std::size_t>::max() / 2), nullptr);
  EXPECT_EQ(win::GlobalLock(nullptr), nullptr);
  EXPECT_EQ(win::GlobalSize(nullptr), 0u);
}
