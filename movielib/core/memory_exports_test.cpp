// The memory calls handed between the library and its components.
#include <gtest/gtest.h>

#include <cstring>

#include "memory_exports.h"
#include "win/kernel.h"

namespace cincore {
namespace {

constexpr std::uint32_t kBeyondTheHeap = 0xFFFFFFF0u;

TEST(MemoryExports, BlocksComeZeroFilledAndLocked) {
  auto* block = static_cast<std::uint8_t*>(GetMemory(64));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0) << i;
  const HGLOBAL handle = GlobalHandle(block);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(GlobalSize(handle), 64u);
  EXPECT_EQ(FreeMemory(block), 1);
  EXPECT_EQ(GlobalHandle(block), nullptr);
  EXPECT_EQ(GetMemory(kBeyondTheHeap), nullptr);
}

TEST(MemoryExports, FreeingUnlocksOnceAndFreesOnlyAnUnlockedBlock) {
  EXPECT_EQ(FreeMemory(nullptr), 1);
  int notABlock = 0;
  EXPECT_EQ(FreeMemory(&notABlock), 1);

  void* block = GetMemory(16);
  GlobalLock(GlobalHandle(block));  // a second lock, someone else's
  EXPECT_EQ(FreeMemory(block), 0);
  ASSERT_NE(GlobalHandle(block), nullptr);
  // Unlocked once: now the last lock goes and the block with it.
  EXPECT_EQ(FreeMemory(block), 1);
  EXPECT_EQ(GlobalHandle(block), nullptr);
}

TEST(MemoryExports, ReallocationKeepsTheContentsZeroFillsTheRestAndNeverLeavesTheOldBlock) {
  auto* fresh = static_cast<std::uint8_t*>(ReallocateMemory(nullptr, 8));
  ASSERT_NE(fresh, nullptr);
  std::memcpy(fresh, "abcdefgh", 8);
  auto* grown = static_cast<std::uint8_t*>(ReallocateMemory(fresh, 4096));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(std::memcmp(grown, "abcdefgh", 8), 0);
  for (int i = 8; i < 4096; ++i) ASSERT_EQ(grown[i], 0) << i;
  // Still locked once: one FreeMemory frees it.
  auto* shrunk = static_cast<std::uint8_t*>(ReallocateMemory(grown, 4));
  ASSERT_NE(shrunk, nullptr);
  EXPECT_EQ(std::memcmp(shrunk, "abcd", 4), 0);

  // A size the heap cannot give: the old block is gone, not left dangling.
  EXPECT_EQ(ReallocateMemory(shrunk, kBeyondTheHeap), nullptr);
  EXPECT_EQ(GlobalHandle(shrunk), nullptr);

  // An address of no block is refused and nothing is freed.
  int notABlock = 0;
  EXPECT_EQ(ReallocateMemory(&notABlock, 8), nullptr);
}

TEST(MemoryExports, GrowBufferKeepsWhatIsBigEnoughAndNotTooBig) {
  struct Case {
    std::uint32_t size;
    std::uint32_t request;
    bool answer;
    bool kept;
    std::uint32_t sizeAfter;
  } cases[] = {
      {100, 100, true, true, 100}, {100, 50, true, true, 100},  {100, 49, true, false, 49},
      {100, 101, true, false, 101}, {101, 50, true, true, 101}, {100, 0, false, true, 100},
      {0, 0, true, true, 0},        {0, 10, true, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " -> " << c.request);
    void* buffer = c.size > 0 ? GetMemory(c.size) : nullptr;
    void* before = buffer;
    std::uint32_t size = c.size;
    EXPECT_EQ(GrowBuffer(&buffer, &size, c.request), c.answer);
    EXPECT_EQ(size, c.sizeAfter);
    if (c.kept) {
      EXPECT_EQ(buffer, before);
    } else {
      ASSERT_NE(buffer, nullptr);
    }
    if (buffer != nullptr) {
      EXPECT_EQ(GlobalSize(GlobalHandle(buffer)), size);
    }
    FreeMemory(buffer);
  }
  // A failed reallocation leaves nothing.
  void* buffer = GetMemory(16);
  std::uint32_t size = 16;
  EXPECT_FALSE(GrowBuffer(&buffer, &size, kBeyondTheHeap));
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(size, 0u);
}

}  // namespace
}  // namespace cincore
