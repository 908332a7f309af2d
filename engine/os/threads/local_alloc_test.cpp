/*
 * A zero-size allocation gives null with no error, and a 0xFFFF-byte block comes back 4-aligned.
 * Freeing it offset by one, or freeing null, reports kLocalAllocErrBadBlock, and the real free
 * clears the error.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "os/threads/os_threads.h"

namespace {

TEST(LocalAllocTest, BlocksAndTheirErrors) {
  EXPECT_EQ(osLocalAlloc(0), nullptr);
  EXPECT_EQ(osGetLocalAllocError(), 0);

  void* block = osLocalAlloc(0xFFFF);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 4, 0u);
  EXPECT_EQ(osLocalFree(static_cast<char*>(block) + 1), kLocalAllocErrBadBlock);
  EXPECT_EQ(osGetLocalAllocError(), kLocalAllocErrBadBlock);
  EXPECT_EQ(osLocalFree(block), 0);
  EXPECT_EQ(osGetLocalAllocError(), 0);
  EXPECT_EQ(osLocalFree(nullptr), kLocalAllocErrBadBlock);
}

}  // namespace
