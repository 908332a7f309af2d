// A music medium's pending words: sorted by clock time, in the order given
// within one time, each word once per time; moved into the ring as far as
// it has room. They live in a block of 500 nodes made once: keeping time
// takes no memory until the block is full, then it grows by 50 nodes (and
// may move); when it cannot grow the word is dropped and nothing else
// changes. A stop gives every node back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "music/pending_music_events.h"

namespace cincore::music {
namespace pending_music_events_test {

// Memory that counts the blocks it hands out, always moves a block it
// grows (so that nothing may keep a node's address across a growth) and
// refuses while told to.
struct TestMemory {
  static inline int reallocations = 0;
  static inline bool refuse = false;
  static inline std::size_t bytes = 0;  // of the block handed out last
};

const PendingBlockMemory kTestMemory{[](void* block, std::size_t bytes) -> void* {
                                       if (TestMemory::refuse) return nullptr;
                                       void* moved = std::malloc(bytes);
                                       if (moved == nullptr) return nullptr;
                                       if (block != nullptr) {
                                         std::memcpy(moved, block, std::min(bytes, TestMemory::bytes));
                                         std::free(block);
                                       }
                                       ++TestMemory::reallocations;
                                       TestMemory::bytes = bytes;
                                       return moved;
                                     },
                                     [](void* block) { std::free(block); }};

class PendingBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    TestMemory::reallocations = 0;
    TestMemory::refuse = false;
    TestMemory::bytes = 0;
  }

  // Every word the list holds, in order (moved into a ring of its own).
  static std::vector<std::uint32_t> Words(PendingMusicEvents& pending) {
    MusicEventRing ring;
    pending.FlushAllInto(ring);
    return std::vector<std::uint32_t>(ring.slots.begin(), ring.slots.begin() + static_cast<std::ptrdiff_t>(ring.write));
  }
};

// n words at times counting down, each at its own time; the list holds
// them counting up.
void InsertDescending(PendingMusicEvents& pending, std::uint32_t n) {
  for (std::uint32_t i = n; i > 0; --i) pending.Insert(1000 + i, i);
}

std::vector<std::uint32_t> Ascending(std::uint32_t n) {
  std::vector<std::uint32_t> words;
  for (std::uint32_t i = 1; i <= n; ++i) words.push_back(i);
  return words;
}

TEST(MusicPending, SortedByTimeInTheOrderGivenAndEachWordOncePerTime) {
  PendingMusicEvents pending;
  ASSERT_TRUE(pending.MakeBlock());
  pending.Insert(100, 1);
  pending.Insert(50, 2);
  pending.Insert(100, 3);
  pending.Insert(100, 1);  // the same word at the same time: once
  pending.Insert(75, 1);
  EXPECT_EQ(pending.Size(), 4u);
  MusicEventRing ring;
  pending.FlushInto(ring, 100);
  EXPECT_EQ(ring.write, 4u);
  EXPECT_EQ((std::vector<std::uint32_t>(ring.slots.begin(), ring.slots.begin() + 4)),
            (std::vector<std::uint32_t>{2, 1, 1, 3}));
}

TEST(MusicPending, ANearlyFullRingTakesWhatLeavesOneSlotFreeAndTheRestWaits) {
  PendingMusicEvents pending;
  ASSERT_TRUE(pending.MakeBlock());
  for (std::uint32_t i = 0; i < 10; ++i) pending.Insert(10 + i, 0x90 + i);
  MusicEventRing ring;
  ring.read = 0;
  ring.write = kRingSlots - 5;  // 4 slots of room
  pending.FlushInto(ring, 100);
  EXPECT_EQ(ring.write, kRingSlots - 1);
  EXPECT_EQ(ring.slots[kRingSlots - 2], 0x93u);
  EXPECT_EQ(pending.Size(), 6u);
  ring.read = 3;  // three slots played
  pending.FlushInto(ring, 100);
  EXPECT_EQ(ring.write, 2u) << "wrapped";
  EXPECT_EQ(ring.slots[kRingSlots - 1], 0x94u);
  EXPECT_EQ(ring.slots[1], 0x96u);
  EXPECT_EQ(pending.Size(), 3u);
}

// Words a few seconds apart keep their order where the clock wraps.
TEST(MusicPending, TheClocksWrapKeepsTheOrder) {
  PendingMusicEvents pending;
  ASSERT_TRUE(pending.MakeBlock());
  pending.Insert(0x00000010u, 3);
  pending.Insert(0xFFFFFFF0u, 1);
  pending.Insert(0xFFFFFFFFu, 2);
  MusicEventRing ring;
  pending.FlushInto(ring, 0xFFFFFFF8u);
  EXPECT_EQ(ring.write, 1u) << "only the word due";
  pending.FlushInto(ring, 0x00000010u);
  EXPECT_EQ((std::vector<std::uint32_t>(ring.slots.begin(), ring.slots.begin() + 3)),
            (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(pending.Size(), 0u);
}

TEST_F(PendingBlock, FiveHundredWordsTakeNoMemoryAfterTheBlockIsMade) {
  PendingMusicEvents pending(kTestMemory);
  ASSERT_TRUE(pending.MakeBlock());
  EXPECT_EQ(pending.Capacity(), kPendingNodes);
  EXPECT_EQ(TestMemory::reallocations, 1);
  // Words come and go as the music keeps time: none takes memory.
  for (int round = 0; round < 3; ++round) {
    InsertDescending(pending, 500);
    EXPECT_EQ(pending.Size(), 500u);
    EXPECT_EQ(Words(pending), Ascending(500));
  }
  EXPECT_EQ(TestMemory::reallocations, 1);
  EXPECT_EQ(pending.Capacity(), kPendingNodes);
}

TEST_F(PendingBlock, AFullBlockGrowsByFiftyNodesAndKeepsTheOrderWhereverItMoves) {
  PendingMusicEvents pending(kTestMemory);
  ASSERT_TRUE(pending.MakeBlock());
  InsertDescending(pending, 500);
  pending.Insert(1001, 1);  // already there: takes no node
  EXPECT_EQ(pending.Capacity(), kPendingNodes);
  pending.Insert(1000, 0);  // the 501st word, ahead of them all
  EXPECT_EQ(TestMemory::reallocations, 2);
  EXPECT_EQ(pending.Capacity(), kPendingNodes + kPendingGrowth);
  // The other 49 new nodes serve without more memory; the next word grows again.
  for (std::uint32_t i = 501; i <= 549; ++i) pending.Insert(1000 + i, i);
  EXPECT_EQ(TestMemory::reallocations, 2);
  pending.Insert(1550, 550);
  EXPECT_EQ(TestMemory::reallocations, 3);
  EXPECT_EQ(pending.Capacity(), kPendingNodes + 2 * kPendingGrowth);
  std::vector<std::uint32_t> expected{0};
  for (const std::uint32_t word : Ascending(550)) expected.push_back(word);
  EXPECT_EQ(pending.Size(), 551u);
  EXPECT_EQ(Words(pending), expected);
}

TEST_F(PendingBlock, AWordNoNodeCanBeHadForIsDroppedAndTheRestStaysAsItWas) {
  PendingMusicEvents pending(kTestMemory);
  ASSERT_TRUE(pending.MakeBlock());
  InsertDescending(pending, 500);
  TestMemory::refuse = true;
  pending.Insert(1000, 0);    // at the head
  pending.Insert(1250, 999);  // in the middle
  pending.Insert(5000, 998);  // at the end
  EXPECT_EQ(pending.Size(), 500u);
  EXPECT_EQ(pending.Capacity(), kPendingNodes);
  // Memory again: the list grows and goes on.
  TestMemory::refuse = false;
  pending.Insert(1501, 501);
  EXPECT_EQ(pending.Capacity(), kPendingNodes + kPendingGrowth);
  EXPECT_EQ(Words(pending), Ascending(501));
}

TEST_F(PendingBlock, ABlockThatCannotBeMadeIsReported) {
  TestMemory::refuse = true;
  PendingMusicEvents pending(kTestMemory);
  EXPECT_FALSE(pending.MakeBlock());
  EXPECT_EQ(pending.Capacity(), 0u);
  pending.Insert(1000, 1);
  EXPECT_EQ(pending.Size(), 0u);
}

TEST_F(PendingBlock, AStopGivesEveryNodeBack) {
  PendingMusicEvents pending(kTestMemory);
  ASSERT_TRUE(pending.MakeBlock());
  InsertDescending(pending, 550);
  ASSERT_EQ(pending.Capacity(), kPendingNodes + kPendingGrowth);
  const int made = TestMemory::reallocations;
  // Some moved to the ring, the rest dropped.
  MusicEventRing ring;
  pending.FlushInto(ring, 1100);
  EXPECT_EQ(pending.Size(), 450u);
  pending.Clear();
  EXPECT_EQ(pending.Size(), 0u);
  EXPECT_TRUE(Words(pending).empty());
  // All 550 nodes serve again without more memory.
  InsertDescending(pending, 550);
  EXPECT_EQ(TestMemory::reallocations, made);
  EXPECT_EQ(Words(pending), Ascending(550));
}

}  // namespace pending_music_events_test
}  // namespace cincore::music
