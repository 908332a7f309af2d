// Start and stop, memory figures and the byte helpers.
#include <cstring>

#include "mem/mem_test_support.h"

namespace {

using MemManager = vorlak::test_support::MemTest;

TEST_F(MemManager, StartRefusesALimitAbove1MAndARestartForgetsAllHandles) {
  // 0x100001 is one above the limit and fails with kMemErrNoMemory.
  EXPECT_EQ(memInit(kMemMaxInitLimit + 1, 0), kMemErrNoMemory);
  ASSERT_EQ(memInit(kMemMaxInitLimit, 0), 0);
  const MemHandle handle = memAllocHandle(10);
  // After a fresh start the first handle is number 1, the head of the free list.
  ASSERT_EQ(handle, 1);
  ASSERT_EQ(memFreeHandle(handle), 0);
  // A restart rebuilds the table, so the freed number is invalid and number 1 comes back first.
  ASSERT_EQ(memInit(800, 0), 0);
  EXPECT_EQ(memIsValidHandle(handle), 0);
  EXPECT_EQ(memAllocHandle(0), 1);
  ASSERT_EQ(memTerm(), 0);
  // After memTerm there is no table, so even number 1 fails with kMemErrBadHandle.
  EXPECT_EQ(memGetHandleSize(1), -1);
  EXPECT_EQ(memGetError(), kMemErrBadHandle);
}

TEST_F(MemManager, StatusReportsConsistentFiguresThatFollowAllocations) {
  MemStatus status{};
  memGetStatus(&status);
  EXPECT_GT(status.totalVirtual, 0u);
  EXPECT_LE(status.availVirtual, status.totalVirtual);
  EXPECT_LE(status.availPhysical, status.totalPhysical);
  EXPECT_LE(status.availPageFile, status.totalPageFile);

  const std::uint32_t before = memGetFreeSpace();
  const MemHandle handle = memAllocHandle(1 << 20);
  ASSERT_NE(handle, 0);
  // A 1 MiB handle lowers available virtual memory by at least its size, and freeing it brings
  // back the exact figure.
  EXPECT_LE(memGetFreeSpace(), before - (1u << 20));
  memFreeHandle(handle);
  EXPECT_EQ(memGetFreeSpace(), before);
}

TEST_F(MemManager, CopyHandlesOverlapAndFillSetsBytes) {
  char text[] = "abcdefgh";
  memCopy(text + 2, text, 5);
  // An overlapping forward copy: "abcde" lands at index 2 intact, giving "ababcdeh".
  EXPECT_STREQ(text, "ababcdeh");
  memCopy(text, text + 1, 4);
  EXPECT_STREQ(text, "babccdeh");
  memFill(text + 1, 'z', 3);
  EXPECT_STREQ(text, "bzzzcdeh");
  // A count of 0 with null pointers must touch no memory.
  memCopy(nullptr, nullptr, 0);
  memFill(nullptr, 0, 0);
}

}  // namespace
