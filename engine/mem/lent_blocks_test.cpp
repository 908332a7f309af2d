// Lending a handle's block out as a plain global block and taking it back.
#include <cstring>
#include <vector>

#include "mem/handle_data.h"
#include "mem/mem_test_support.h"

namespace {

using MemLentBlocks = vorlak::test_support::MemTest;

TEST_F(MemLentBlocks, LendingAndTakingBackKeepsDataAndHeader) {
  const std::string text = "plain data for a Windows call";
  const MemHandle handle = HandleWith(text);
  HGLOBAL block = memGetOSHandle(handle);
  ASSERT_NE(block, nullptr);
  const void* plain = GlobalLock(block);
  EXPECT_EQ(std::memcmp(plain, text.data(), text.size()), 0);  // the data starts the block
  GlobalUnlock(block);

  ASSERT_EQ(memReleaseOSHandle(handle), 0);
  EXPECT_EQ(DataOf(handle), text);
  EXPECT_EQ(memIsValidHandle(handle), 1);
  EXPECT_EQ(memGetHandleSize(handle), static_cast<std::int32_t>(text.size()));
}

// The manager keeps each block's address beside its handle: a borrower that
// grows the block may move it, and the data must be found where it went.
TEST_F(MemLentBlocks, ABlockTheBorrowerMovedIsFoundAtItsNewPlace) {
  const std::string text = "moved while lent";
  const MemHandle handle = HandleWith(text);
  HGLOBAL block = memGetOSHandle(handle);
  ASSERT_NE(block, nullptr);
  const auto bytes = GlobalSize(block);
  std::vector<std::byte> lent(bytes);
  std::memcpy(lent.data(), GlobalLock(block), bytes);
  GlobalUnlock(block);
  // Grown far enough that the allocator has to move it; the header stays in
  // the last 12 bytes, as taking it back expects.
  constexpr std::size_t kGrown = 1 << 20;
  ASSERT_EQ(GlobalReAlloc(block, kGrown, GMEM_MOVEABLE), block);
  auto* grown = static_cast<std::byte*>(GlobalLock(block));
  std::memcpy(grown + kGrown - 12, lent.data() + bytes - 12, 12);
  GlobalUnlock(block);

  ASSERT_EQ(memReleaseOSHandle(handle), 0);
  EXPECT_EQ(DataOf(handle), text);
  const auto* data = static_cast<std::byte*>(memGetPointer(handle));
  EXPECT_TRUE(data > grown && data < grown + kGrown);
  EXPECT_EQ(memGetHandleSize(handle), static_cast<std::int32_t>(text.size()));
}

TEST_F(MemLentBlocks, ALentHandleRefusesWhatWouldTouchItsBlock) {
  const MemHandle handle = HandleWith("lent");
  const MemHandle other = HandleWith("other");
  memSetPurgeable(handle, 1);
  ASSERT_NE(memGetOSHandle(handle), nullptr);

  EXPECT_EQ(memIsValidHandle(handle), 0);
  EXPECT_EQ(memLock(handle), nullptr);
  EXPECT_EQ(memGetError(), kMemErrLocked);
  EXPECT_EQ(memGetPointer(handle), nullptr);
  EXPECT_EQ(memGetHandleSize(handle), -1);
  EXPECT_EQ(memGetPointerAndSize(handle, nullptr), nullptr);
  EXPECT_EQ(memGetError(), kMemErrLocked);
  EXPECT_EQ(memResizeHandle(handle, 100), kMemErrLocked);
  EXPECT_EQ(memSwapHandles(handle, other), kMemErrLocked);
  EXPECT_EQ(memGetOSHandle(handle), nullptr);  // lending twice would bury the header
  EXPECT_EQ(memGetError(), kMemErrLocked);
  EXPECT_EQ(memPurge(0, 0), 0u);
  EXPECT_EQ(memPurge(1000, 0), 0u);

  ASSERT_EQ(memReleaseOSHandle(handle), 0);
  EXPECT_EQ(DataOf(handle), "lent");
  EXPECT_EQ(DataOf(other), "other");
}

TEST_F(MemLentBlocks, OnlyAnIntactLentBlockIsTakenBack) {
  const MemHandle notLent = HandleWith("stays");
  EXPECT_EQ(memReleaseOSHandle(notLent), kMemErrNotLentOut);
  EXPECT_EQ(DataOf(notLent), "stays");

  const MemHandle empty = memAllocHandle(0);
  EXPECT_EQ(memGetOSHandle(empty), nullptr);
  EXPECT_EQ(memGetError(), kMemErrEmpty);
  ASSERT_NE(memLock(notLent), nullptr);
  EXPECT_EQ(memGetOSHandle(notLent), nullptr);
  EXPECT_EQ(memGetError(), kMemErrLocked);
  memUnlock(notLent);

  // Whoever had the block shrank it: the header at its end is gone.
  const MemHandle shrunk = HandleWith(std::string(64, 's'));
  HGLOBAL block = memGetOSHandle(shrunk);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(GlobalReAlloc(block, 8, 0), block);
  EXPECT_EQ(memReleaseOSHandle(shrunk), kMemErrNotLentOut);
  ASSERT_EQ(GlobalReAlloc(block, 0, 0), block);
  EXPECT_EQ(memReleaseOSHandle(shrunk), kMemErrNotLentOut);
  EXPECT_EQ(memFreeHandle(shrunk), 0);  // a lent handle can still be given up
}

}  // namespace
