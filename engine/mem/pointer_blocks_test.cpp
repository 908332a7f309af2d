// Pointer blocks, and the checks on every pointer given back.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "mem/mem_test_support.h"

namespace {

using MemPointerBlocks = vorlak::test_support::MemTest;

TEST_F(MemPointerBlocks, AllocateResizeAndFree) {
  // memAllocPtr answers a zero size through FailWith with code 0, so it returns null and the error
  // reads 0, not a failure.
  EXPECT_EQ(memAllocPtr(0), nullptr);
  EXPECT_EQ(memGetError(), 0);

  // A null pointer sends memReallocPtr to memAllocPtr, so this allocates a fresh 10-byte pointer
  // block.
  auto* data = static_cast<char*>(memReallocPtr(nullptr, 10));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % alignof(std::max_align_t), 0u);
  EXPECT_EQ(memGetPtrSize(data), 10u);
  std::memcpy(data, "pointerblk", 10);

  // Growing a pointer block resizes its global block and rewrites the header with the new size,
  // and the first 10 bytes must come through unchanged.
  data = static_cast<char*>(memReallocPtr(data, 1 << 20));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::memcmp(data, "pointerblk", 10), 0);
  EXPECT_EQ(memGetPtrSize(data), 1u << 20);
  // Both page calls cover the header plus all 1 MiB of data, and each answers 0 when the block
  // checks out.
  EXPECT_EQ(memLockBlockPages(data), 0);
  EXPECT_EQ(memUnlockBlockPages(data), 0);

  // A size of 0 frees the block through memFreePtr and returns null, with the error left at 0.
  EXPECT_EQ(memReallocPtr(data, 0), nullptr);
  EXPECT_EQ(memGetError(), 0);
  EXPECT_EQ(memGetPtrSize(data), 0u);  // stale: its block is gone
  EXPECT_EQ(memGetError(), kMemErrBadPointer);
}

// Pointers that are not the data of one of the manager's blocks are
// refused by every call without being read through.
TEST_F(MemPointerBlocks, ForeignAndStalePointersAreRefused) {
  // The bad pointers are a stack address, the start and the middle of a malloc block, a freed
  // pointer block, and the address 8.
  char onStack[64] = {};
  void* fromMalloc = std::malloc(64);
  char* pointerBlock = static_cast<char*>(memAllocPtr(32));
  ASSERT_EQ(memFreePtr(pointerBlock), 0);
  std::vector<void*> bad = {nullptr, onStack + 16, fromMalloc, static_cast<char*>(fromMalloc) + 16,
                            pointerBlock, reinterpret_cast<void*>(8)};

  const std::vector<std::function<bool(void*)>> calls = {
      [](void* p) { return memFreePtr(p) == kMemErrBadPointer; },
      [](void* p) { return memGetPtrSize(p) == 0; },
      [](void* p) { return memReallocPtr(p, 10) == nullptr; },
      [](void* p) { return memLockBlockPages(p) == kMemErrBadPointer; },
      [](void* p) { return memUnlockBlockPages(p) == kMemErrBadPointer; },
  };
  for (std::size_t i = 1; i < bad.size(); ++i) {  // null makes memReallocPtr allocate
    for (std::size_t c = 0; c < calls.size(); ++c) {
      EXPECT_TRUE(calls[c](bad[i])) << "pointer " << i << " call " << c;
      EXPECT_EQ(memGetError(), kMemErrBadPointer) << "pointer " << i << " call " << c;
    }
  }
  // memFreePtr has no shortcut for null: CheckPointer refuses it like any other foreign pointer.
  EXPECT_EQ(memFreePtr(nullptr), kMemErrBadPointer);
  std::free(fromMalloc);
}

TEST_F(MemPointerBlocks, AHandlesDataPointerActsOnTheHandle) {
  // The data is 11 bytes without a terminating zero, so the size read through the data pointer is
  // 11.
  const MemHandle handle = HandleWith("handle data");
  void* data = memGetPointer(handle);
  EXPECT_EQ(memGetPtrSize(data), 11u);

  // The header marks this block as owned by the handle, so the call resizes the handle itself, and
  // the handle's pointer is the one returned.
  data = memReallocPtr(data, 20);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(memGetHandleSize(handle), 20);
  EXPECT_EQ(memGetPointer(handle), data);
  EXPECT_EQ(memIsValidHandle(handle), 1);

  ASSERT_NE(memLock(handle), nullptr);
  // While the handle is locked, both freeing and resizing through its data pointer are refused
  // with kMemErrLocked.
  EXPECT_EQ(memFreePtr(data), kMemErrLocked);
  EXPECT_EQ(memReallocPtr(data, 40), nullptr);
  EXPECT_EQ(memGetError(), kMemErrLocked);
  memUnlock(handle);

  memSetPurgeClass(handle, 1);
  // memFreePtr checks the purge class before the lock, and a nonzero class refuses the free.
  EXPECT_EQ(memFreePtr(data), kMemErrHasClass);
  memSetPurgeClass(handle, 0);
  EXPECT_EQ(memFreePtr(data), 0);
  EXPECT_EQ(memIsValidHandle(handle), 1);  // the handle stays, empty
  EXPECT_EQ(memGetHandleSize(handle), 0);
}

}  // namespace
