// Handles: allocation, locking, resizing, swapping and the checks every
// call makes on the number it is given.
#include <cstdint>
#include <functional>
#include <vector>

#include "mem/handle_data.h"
#include "mem/mem_test_support.h"

namespace {

using MemHandles = vorlak::test_support::MemTest;

TEST_F(MemHandles, SizeZeroGivesAnEmptyHandleThatAResizeFills) {
  const MemHandle handle = memAllocHandle(0);
  ASSERT_NE(handle, 0);
  EXPECT_EQ(memIsValidHandle(handle), 1);
  EXPECT_EQ(memGetHandleSize(handle), 0);
  // Locking needs a block, so an empty handle fails with kMemErrEmpty, and memGetLockCount fails
  // the same way with 0xFFFF rather than giving 0.
  EXPECT_EQ(memLock(handle), nullptr);
  EXPECT_EQ(memGetError(), kMemErrEmpty);
  EXPECT_EQ(memGetLockCount(handle), 0xFFFF);
  EXPECT_EQ(memGetError(), kMemErrEmpty);

  // Resizing an empty handle gives it a block of the asked size, after which locking yields data.
  ASSERT_EQ(memResizeHandle(handle, 100), 0);
  EXPECT_EQ(memGetHandleSize(handle), 100);
  EXPECT_NE(memLock(handle), nullptr);
  EXPECT_EQ(memIsValidHandle(handle), 1);
  EXPECT_EQ(memUnlock(handle), 0);
}

// The odd sizes (1, 7, 13) mean each block's data pointer is checked for max_align_t alignment
// whatever the size of the block before it, so the header before the data must keep that
// alignment.
TEST_F(MemHandles, BlocksAreAlignedForAnyTypeAndHandlesAreDistinct) {
  std::vector<MemHandle> handles;
  for (std::uint32_t size : {1u, 7u, 12u, 13u, 100u, 4096u}) {
    const MemHandle handle = memAllocHandle(size);
    ASSERT_NE(handle, 0) << size;
    void* data = memLock(handle);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % alignof(std::max_align_t), 0u) << size;
    EXPECT_EQ(memGetHandleSize(handle), static_cast<std::int32_t>(size));
    EXPECT_EQ(memIsValidHandle(handle), 1);
    // Every earlier handle is still allocated, so this shows no number is handed out twice while
    // in use.
    for (MemHandle other : handles) EXPECT_NE(other, handle);
    handles.push_back(handle);
  }
  // Each handle is still locked from its pass above, and memFreeHandle refuses a locked handle, so
  // the unlock must come first.
  for (MemHandle handle : handles) {
    EXPECT_EQ(memUnlock(handle), 0);
    EXPECT_EQ(memFreeHandle(handle), 0);
  }
}

TEST_F(MemHandles, LockCountStopsAt127AndUnlockAtZero) {
  const MemHandle handle = HandleWith("data");
  void* first = memLock(handle);
  // The first lock made level 1; every further level up to 127 gives the same pointer, since a
  // locked block does not move.
  for (int level = 2; level <= 127; ++level) ASSERT_EQ(memLock(handle), first) << level;
  // The lock count is a 7-bit field, so a 128th lock is refused and the count stays at 127.
  EXPECT_EQ(memLock(handle), nullptr);
  EXPECT_EQ(memGetError(), kMemErrLockCount);
  EXPECT_EQ(memGetLockCount(handle), 127);

  // memSetLockCount returns the old count, so 0xFFFF for 128 and 127 for the set to 1 show the
  // refused call changed nothing.
  EXPECT_EQ(memSetLockCount(handle, 128), 0xFFFF);
  EXPECT_EQ(memGetError(), kMemErrLockCount);
  EXPECT_EQ(memSetLockCount(handle, 1), 127);
  EXPECT_EQ(memUnlock(handle), 0);
  // Unlocking at count 0 fails instead of wrapping the count to 127.
  EXPECT_EQ(memUnlock(handle), kMemErrLockCount);
  EXPECT_EQ(memGetLockCount(handle), 0);
  // A count set directly blocks resizing the same way as real locks, until it is set back to 0,
  // which returns the 3.
  EXPECT_EQ(memSetLockCount(handle, 3), 0);
  EXPECT_EQ(memResizeHandle(handle, 10), kMemErrLocked);  // still locked three levels
  EXPECT_EQ(memSetLockCount(handle, 0), 3);
  EXPECT_EQ(memResizeHandle(handle, 10), 0);
}

TEST_F(MemHandles, ResizingMovesTheBlockAndKeepsItsData) {
  const MemHandle handle = HandleWith("0123456789abcdef");
  // Growing to 1 MiB keeps the 16 bytes written; the rest of the new block is not checked.
  ASSERT_EQ(memResizeHandle(handle, 1 << 20), 0);
  EXPECT_EQ(memGetHandleSize(handle), 1 << 20);
  EXPECT_EQ(DataOf(handle).substr(0, 16), "0123456789abcdef");
  EXPECT_EQ(memIsValidHandle(handle), 1);

  // Shrinking to 4 keeps the data up to the smaller size, here "0123".
  ASSERT_EQ(memResizeHandle(handle, 4), 0);
  EXPECT_EQ(DataOf(handle), "0123");

  ASSERT_NE(memLock(handle), nullptr);
  // A refused resize leaves the data exactly as it was.
  EXPECT_EQ(memResizeHandle(handle, 100), kMemErrLocked);
  EXPECT_EQ(DataOf(handle), "0123");
  EXPECT_EQ(memUnlock(handle), 0);

  // Size 0 empties the handle, but the number stays a valid handle, as one made with
  // memAllocHandle(0).
  ASSERT_EQ(memResizeHandle(handle, 0), 0);
  EXPECT_EQ(memGetHandleSize(handle), 0);
  EXPECT_EQ(memIsValidHandle(handle), 1);
}

TEST_F(MemHandles, HugeSizesFailWithoutTouchingTheHandle) {
  // 0x80000000 is kMemMaxBlockSize + 1; both it and kMemMaxBlockSize itself fail with
  // kMemErrNoMemory and give handle 0.
  EXPECT_EQ(memAllocHandle(0x80000000u), 0);
  EXPECT_EQ(memGetError(), kMemErrNoMemory);
  EXPECT_EQ(memAllocHandle(kMemMaxBlockSize), 0);  // beyond what global memory may hold
  EXPECT_EQ(memGetError(), kMemErrNoMemory);

  const MemHandle handle = HandleWith("keep");
  // A failed resize, whether of 0xFFFFFFFF or kMemMaxBlockSize, leaves the handle's data "keep"
  // untouched.
  EXPECT_EQ(memResizeHandle(handle, 0xFFFFFFFFu), kMemErrNoMemory);
  EXPECT_EQ(memResizeHandle(handle, kMemMaxBlockSize), kMemErrNoMemory);
  EXPECT_EQ(DataOf(handle), "keep");
}

TEST_F(MemHandles, FreeRefusesLockedHandlesAndHandlesWithAPurgeClass) {
  const MemHandle handle = HandleWith("x");
  ASSERT_NE(memLock(handle), nullptr);
  EXPECT_EQ(memFreeHandle(handle), kMemErrLocked);
  EXPECT_EQ(memUnlock(handle), 0);
  ASSERT_EQ(memSetPurgeClass(handle, 6), 0);  // only the low two bits count
  // 6 is binary 110; its low two bits give class 2.
  EXPECT_EQ(memGetPurgeClass(handle), 2);
  // A handle with a purge class is refused and stays valid; clearing the class to 0 lets the free
  // go through.
  EXPECT_EQ(memFreeHandle(handle), kMemErrHasClass);
  EXPECT_EQ(memIsValidHandle(handle), 1);
  ASSERT_EQ(memSetPurgeClass(handle, 0), 0);
  EXPECT_EQ(memFreeHandle(handle), 0);
  EXPECT_EQ(memIsValidHandle(handle), 0);
}

TEST_F(MemHandles, AFreedNumberComesBackOnlyAfterEveryOtherFreeNumber) {
  const MemHandle handle = HandleWith("old");
  ASSERT_EQ(memFreeHandle(handle), 0);
  // The entry is no longer allocated, so a second free of the same number fails.
  EXPECT_EQ(memFreeHandle(handle), kMemErrBadHandle);

  // The table starts with 256 entries: 255 other numbers go first.
  for (int i = 0; i < 255; ++i) {
    const MemHandle other = memAllocHandle(0);
    ASSERT_NE(other, 0);
    ASSERT_NE(other, handle) << i;
    // All through the loop the freed number stays invalid, so a stale number cannot reach a new
    // handle's data.
    EXPECT_EQ(memGetPointer(handle), nullptr);
    EXPECT_EQ(memGetError(), kMemErrBadHandle);
  }
  const MemHandle reused = memAllocHandle(8);
  // With the freed entry at the tail of the free list, it is taken only after all 255 others.
  EXPECT_EQ(reused, handle);
  EXPECT_EQ(memGetHandleSize(reused), 8);
  EXPECT_EQ(memGetPurgeClass(reused), 0);
  // memSetPurgeable returns the old flag, so 0 shows the reused entry starts with purgeable clear,
  // and the purge class is 0 as well.
  EXPECT_EQ(memSetPurgeable(reused, 1), 0);  // nothing of the old handle's flags remains
}

// Every call that takes a handle fails with kMemErrBadHandle and its failure
// value for 0, a number beyond the table and a freed number.
TEST_F(MemHandles, EveryCallRefusesNumbersThatAreNoHandle) {
  // good serves as the other argument to memSwapHandles and must come through every failed call
  // unchanged.
  const MemHandle good = HandleWith("good");
  const MemHandle freed = HandleWith("gone");
  ASSERT_EQ(memFreeHandle(freed), 0);

  struct Call {
    const char* name;
    std::function<bool(MemHandle)> failsAsExpected;
  };
  const std::vector<Call> calls = {
      {"memFreeHandle", [](MemHandle h) { return memFreeHandle(h) == kMemErrBadHandle; }},
      {"memLock", [](MemHandle h) { return memLock(h) == nullptr; }},
      {"memLockHandle", [](MemHandle h) { return memLockHandle(h) == nullptr; }},
      {"memUnlock", [](MemHandle h) { return memUnlock(h) == kMemErrBadHandle; }},
      {"memSetLockCount", [](MemHandle h) { return memSetLockCount(h, 1) == 0xFFFF; }},
      {"memGetLockCount", [](MemHandle h) { return memGetLockCount(h) == 0xFFFF; }},
      {"memGetPointer", [](MemHandle h) { return memGetPointer(h) == nullptr; }},
      {"memGetPointerAndSize", [](MemHandle h) { return memGetPointerAndSize(h, nullptr) == nullptr; }},
      {"memResizeHandle", [](MemHandle h) { return memResizeHandle(h, 10) == kMemErrBadHandle; }},
      {"memGetHandleSize", [](MemHandle h) { return memGetHandleSize(h) == -1; }},
      {"memSetPurgeable", [](MemHandle h) { return memSetPurgeable(h, 1) == 0xFFFF; }},
      {"memSetPurgeClass", [](MemHandle h) { return memSetPurgeClass(h, 1) == kMemErrBadHandle; }},
      {"memGetPurgeClass", [](MemHandle h) { return memGetPurgeClass(h) == 0xFFFF; }},
      {"memSwapHandles", [good](MemHandle h) { return memSwapHandles(good, h) == kMemErrBadHandle; }},
      {"memIsValidHandle", [](MemHandle h) { return memIsValidHandle(h) == 0; }},
      {"memGetOSHandle", [](MemHandle h) { return memGetOSHandle(h) == nullptr; }},
      {"memReleaseOSHandle", [](MemHandle h) { return memReleaseOSHandle(h) == kMemErrBadHandle; }},
  };
  // 0 is no handle, 0xFFFF is the largest number and lies beyond the 256-entry table, and freed is
  // an entry on the free list.
  for (MemHandle bad : {MemHandle{0}, MemHandle{0xFFFF}, freed}) {
    for (const Call& call : calls) {
      EXPECT_TRUE(call.failsAsExpected(bad)) << call.name << " with " << bad;
      // Each call must also leave kMemErrBadHandle as the last error, not only return its failure
      // value.
      EXPECT_EQ(memGetError(), kMemErrBadHandle) << call.name << " with " << bad;
    }
  }
  // After the failed swaps, good keeps its data and no lock was left on it.
  EXPECT_EQ(DataOf(good), "good");
  EXPECT_EQ(memGetLockCount(good), 0);
}

// The one-look call gives what the two calls give, as a handle's block
// changes under it: made, grown, moved by a swap, emptied and filled again.
TEST_F(MemHandles, PointerAndSizeAgreeWithTheirOwnCallsThroughEveryChange) {
  const MemHandle handle = HandleWith("first");
  const MemHandle other = HandleWith("a longer block");
  struct Step {
    const char* name;
    std::function<MemErr()> change;
  };
  const std::vector<Step> steps = {
      {"as made", [] { return MemErr{0}; }},
      {"grown", [&] { return memResizeHandle(handle, 4096); }},
      {"shrunk", [&] { return memResizeHandle(handle, 3); }},
      {"swapped", [&] { return memSwapHandles(handle, other); }},
      {"emptied", [&] { return memResizeHandle(handle, 0); }},
      {"filled again", [&] { return memResizeHandle(handle, 40); }},
  };
  for (const Step& step : steps) {
    ASSERT_EQ(step.change(), 0) << step.name;
    // memGetPointer's result and last error, taken after each change, are the values the one-look
    // call must match.
    void* const expected = memGetPointer(handle);
    const MemErr expectedError = memGetError();
    // No step leaves a block of this size, so an unchanged value shows the size was not written.
    std::uint32_t size = 0xDEADu;
    EXPECT_EQ(memGetPointerAndSize(handle, &size), expected) << step.name;
    EXPECT_EQ(memGetError(), expectedError) << step.name;
    if (expected != nullptr) {
      // The size is compared as signed because memGetHandleSize returns a signed size.
      EXPECT_EQ(static_cast<std::int32_t>(size), memGetHandleSize(handle)) << step.name;
    } else {
      EXPECT_EQ(size, 0xDEADu) << step.name;  // left alone without data
    }
  }
}

TEST_F(MemHandles, SwapExchangesBlocksWhileFlagsStayWithTheNumbers) {
  const MemHandle a = HandleWith("alpha");
  const MemHandle b = HandleWith("be");
  const MemHandle empty = memAllocHandle(0);
  // The flags are set before the swap so it can show they stay with the numbers: a purgeable, b in
  // class 3.
  ASSERT_EQ(memSetPurgeable(a, 1), 0);
  ASSERT_EQ(memSetPurgeClass(b, 3), 0);

  ASSERT_EQ(memSwapHandles(a, b), 0);
  EXPECT_EQ(DataOf(a), "be");
  EXPECT_EQ(DataOf(b), "alpha");
  EXPECT_EQ(memIsValidHandle(a), 1);  // the headers name their new handles
  EXPECT_EQ(memIsValidHandle(b), 1);
  // The old flag 1 comes back from a, so a's purgeable flag did not travel with its block to b.
  EXPECT_EQ(memSetPurgeable(a, 1), 1);
  EXPECT_EQ(memGetPurgeClass(b), 3);
  EXPECT_EQ(memGetPurgeClass(a), 0);

  // Swapping with an empty handle moves a's block into empty and leaves a with none, so a's size
  // becomes 0.
  ASSERT_EQ(memSwapHandles(a, empty), 0);
  EXPECT_EQ(memGetHandleSize(a), 0);
  EXPECT_EQ(DataOf(empty), "be");
  EXPECT_EQ(memIsValidHandle(empty), 1);

  ASSERT_NE(memLock(b), nullptr);
  // A locked handle is refused in either argument position, and its data stays put.
  EXPECT_EQ(memSwapHandles(empty, b), kMemErrLocked);
  EXPECT_EQ(memSwapHandles(b, empty), kMemErrLocked);
  EXPECT_EQ(DataOf(b), "alpha");
  EXPECT_EQ(memUnlock(b), 0);
}

}  // namespace
