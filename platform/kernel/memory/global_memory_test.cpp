// Global memory: fixed and moveable blocks, their handles, and the bounds
// a 32-bit program had.
#include <gtest/gtest.h>

#include <cstring>

#include "win/kernel.h"

namespace {

// Fixed blocks: handle, lock and address coincide, the zero fill reaches the last byte, and a move
// gives a new handle.
TEST(GlobalMemory, AFixedBlocksHandleIsItsAddress) {
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 40);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalLock(block), block);
  // The handle is a malloc'd address, so it carries malloc's alignment.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
  EXPECT_EQ(GlobalSize(block), 40u);
  EXPECT_EQ(GlobalHandle(block), block);
  EXPECT_EQ(static_cast<char*>(block)[39], 0);

  std::memcpy(block, "fixed", 6);
  // Growing to 1 MiB with GMEM_MOVEABLE may move the block, and its bytes come along.
  HGLOBAL grown = GlobalReAlloc(block, 1 << 20, GMEM_MOVEABLE);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(GlobalLock(grown), grown);  // a moved fixed block gets its new address as handle
  EXPECT_STREQ(static_cast<char*>(grown), "fixed");
  EXPECT_EQ(GlobalFree(grown), nullptr);
  // After the free the handle names nothing: its size reads 0 and the old address has no handle.
  EXPECT_EQ(GlobalSize(grown), 0u);
  EXPECT_EQ(GlobalHandle(grown), nullptr);
}

// Moveable blocks: the handle differs from the address, locks are counted, and resizing keeps the
// handle.
TEST(GlobalMemory, AMoveableBlockKeepsItsHandleWhileItMoves) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(block, nullptr);
  char* address = static_cast<char*>(GlobalLock(block));
  ASSERT_NE(address, nullptr);
  // A moveable handle is a marked serial, never the block's address.
  EXPECT_NE(static_cast<void*>(address), block);
  EXPECT_EQ(GlobalHandle(address), block);
  std::memcpy(address, "moveable", 9);
  EXPECT_FALSE(GlobalUnlock(block));  // now unlocked
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);

  EXPECT_EQ(GlobalReAlloc(block, 1 << 20, 0), nullptr);  // may not move without GMEM_MOVEABLE
  EXPECT_EQ(GlobalReAlloc(block, 1 << 20, GMEM_MOVEABLE), block);
  char* moved = static_cast<char*>(GlobalLock(block));
  EXPECT_STREQ(moved, "moveable");
  EXPECT_EQ(GlobalHandle(moved), block);
  // Without GMEM_MOVEABLE a shrink keeps the address, so the next lock returns the same pointer.
  EXPECT_EQ(GlobalReAlloc(block, 4, 0), block);  // shrinking stays in place
  EXPECT_EQ(GlobalLock(block), moved);
  EXPECT_EQ(GlobalSize(block), 4u);

  EXPECT_EQ(GlobalFree(block), nullptr);
  // The second free finds no block and returns the handle to signal failure.
  EXPECT_EQ(GlobalFree(block), block);  // a freed handle is no handle
  EXPECT_EQ(GlobalLock(block), nullptr);
  // The address's reverse entry went away with the free.
  EXPECT_EQ(GlobalHandle(moved), nullptr);
}

// Checks the 2 GiB bound on a single block, and that in-use bytes come off the reported virtual
// space.
TEST(GlobalMemory, BlocksStayWithinThe2GBOfA32BitProgram) {
  MEMORYSTATUS before{};
  GlobalMemoryStatus(&before);
  EXPECT_EQ(before.dwLength, sizeof before);
  EXPECT_LE(before.dwAvailVirtual, before.dwTotalVirtual);
  EXPECT_LE(before.dwTotalVirtual, 0x80000000u);
  EXPECT_LE(before.dwAvailPhys, before.dwTotalPhys);
  EXPECT_LE(before.dwMemoryLoad, 100u);

  // 2 GiB alone exceeds the bound.
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0x80000000u), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 1 << 20);
  ASSERT_NE(block, nullptr);
  // A failed resize leaves the block at its old size.
  EXPECT_EQ(GlobalReAlloc(block, 0x80000000u, GMEM_MOVEABLE), nullptr);
  EXPECT_EQ(GlobalSize(block), 1u << 20);

  MEMORYSTATUS during{};
  GlobalMemoryStatus(&during);
  // This holds exactly only while no other global block is allocated or freed between the two
  // readings.
  EXPECT_EQ(during.dwAvailVirtual, before.dwAvailVirtual - (1u << 20));
  GlobalFree(block);
}

}  // namespace
