/*
 * Exercises TList through its public methods under the MemoryTest fixture: how capacity grows by
 * doubling, where InsertAt puts an item, which item Remove and RemoveAt take, how lists emptied in
 * different ways answer and grow again, how Compact sets the capacity, and that a full list whose
 * block is locked refuses to grow and stays as it was. Results are checked by comparing ItemsOf,
 * the list's items read into a vector, with an expected vector.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lists/lists.h"
#include "testing/list_test_support.h"
#include "testing/memory_test_support.h"

namespace {

using ListTest = framework::test_support::MemoryTest;

using framework::test_support::ItemsOf;

// Appends in order and ignores Append's results, so a failed append shows only in later checks.
void Fill(TList& list, std::initializer_list<TListItem> items) {
  for (const TListItem item : items) list.Append(item);
}

// A list whose block a test can pin, so that it cannot grow.
class PinnableList : public TList {
 public:
  // Exposes the protected handle so a test can lock the block with memLock; it adds no state of
  // its own.
  MemHandle storage() const { return storage_; }
};

TEST_F(ListTest, GrowsByDoublingFromItsInitialCapacity) {
  struct Case {
    std::uint32_t initial;
    std::uint32_t items;
    std::uint32_t capacity;
  };
  // Init(0) starts at kDefaultCapacity, so 5 items fit in 5, the sixth doubles it to 10 and the
  // eleventh to 20; 3 doubles to 6 at the fourth item; 1 goes 2, 4, 8, 16 by the ninth.
  for (const Case c : {Case{0, 5, 5}, Case{0, 6, 10}, Case{0, 11, 20}, Case{3, 4, 6}, Case{1, 9, 16}}) {
    TList list;
    ASSERT_EQ(list.Init(c.initial), 0);
    std::vector<TListItem> expected;
    for (TListItem i = 1; i <= c.items; ++i) {
      // Append answers the new item's index, i - 1; the multiples of 11 are distinct and non-zero.
      EXPECT_EQ(list.Append(i * 11), static_cast<std::int32_t>(i - 1));
      expected.push_back(i * 11);
    }
    EXPECT_EQ(list.Capacity(), c.capacity) << c.initial << " then " << c.items;
    EXPECT_EQ(ItemsOf(list), expected);
  }
}

TEST_F(ListTest, InsertAtPlacesTheItemAndClampsPastTheEnd) {
  struct Case {
    std::uint32_t index;
    std::int32_t placed;
    std::vector<TListItem> after;
  };
  // Index 100 on three items clamps to 3, so the item lands at the end, just as with index 3.
  for (const Case& c :
       {Case{0, 0, {9, 1, 2, 3}}, Case{2, 2, {1, 2, 9, 3}}, Case{3, 3, {1, 2, 3, 9}}, Case{100, 3, {1, 2, 3, 9}}}) {
    TList list;
    list.Init(0);
    Fill(list, {1, 2, 3});
    EXPECT_EQ(list.InsertAt(9, c.index), c.placed);
    EXPECT_EQ(ItemsOf(list), c.after) << "at " << c.index;
  }
}

TEST_F(ListTest, RemovesTheFirstOfEqualItemsAndIgnoresWhatItDoesNotHold) {
  TList list;
  list.Init(0);
  Fill(list, {4, 7, 5, 7});
  list.Remove(7);
  EXPECT_EQ(ItemsOf(list), (std::vector<TListItem>{4, 5, 7}));
  list.Remove(8);
  EXPECT_EQ(ItemsOf(list), (std::vector<TListItem>{4, 5, 7}));
  // Index 3 equals the count and 0xFFFFFFFF is far past it: both answer 0 and remove nothing.
  EXPECT_EQ(list.RemoveAt(3), 0u);
  EXPECT_EQ(list.RemoveAt(0xFFFFFFFF), 0u);
  EXPECT_EQ(list.RemoveAt(1), 5u);
  EXPECT_EQ(ItemsOf(list), (std::vector<TListItem>{4, 7}));
  EXPECT_EQ(list.IndexOf(7), 1);
  EXPECT_EQ(list.GetAt(2), 0u);
}

// An empty list, however it got empty, answers searches and removals
// without reaching outside its block, and takes new items again.
TEST_F(ListTest, EmptyListsAnswerAndGrowAgain) {
  enum class Empty { kNeverInitialised, kInitialised, kEmptied, kCompacted, kEmptiedThenCompacted };
  for (const Empty how : {Empty::kNeverInitialised, Empty::kInitialised, Empty::kEmptied, Empty::kCompacted,
                          Empty::kEmptiedThenCompacted}) {
    SCOPED_TRACE(static_cast<int>(how));
    TList list;
    if (how != Empty::kNeverInitialised) list.Init(0);
    if (how == Empty::kEmptied || how == Empty::kEmptiedThenCompacted) {
      Fill(list, {1, 2, 3});
      for (int i = 0; i < 3; ++i) list.RemoveAt(0);
    }
    if (how == Empty::kCompacted || how == Empty::kEmptiedThenCompacted) {
      list.Compact();
      EXPECT_EQ(list.Capacity(), 0u);
    }
    EXPECT_EQ(list.IndexOf(5), -1);
    list.Remove(5);
    EXPECT_EQ(list.RemoveAt(0), 0u);
    EXPECT_EQ(list.GetAt(0), 0u);
    EXPECT_EQ(list.Count(), 0u);

    std::vector<TListItem> expected;
    for (TListItem i = 1; i <= 12; ++i) {
      ASSERT_GE(list.Append(i), 0);
      expected.push_back(i);
    }
    EXPECT_EQ(ItemsOf(list), expected);
    // At least 12 rather than an exact figure: the capacity the list grows from differs between
    // the ways of getting empty.
    EXPECT_GE(list.Capacity(), 12u);
  }
}

TEST_F(ListTest, CompactShrinksToTheCountAndGrowsByDoublingAfterwards) {
  TList list;
  list.Init(0);
  Fill(list, {1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(list.Capacity(), 10u);
  list.RemoveAt(0);
  EXPECT_EQ(list.Capacity(), 10u);  // removing never shrinks
  list.Compact();
  EXPECT_EQ(list.Capacity(), 6u);
  EXPECT_EQ(ItemsOf(list), (std::vector<TListItem>{2, 3, 4, 5, 6, 7}));
  list.Append(8);
  // The seventh item doubles the compacted capacity, 6 to 12, rather than going back to 10.
  EXPECT_EQ(list.Capacity(), 12u);
  EXPECT_EQ(ItemsOf(list), (std::vector<TListItem>{2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ListTest, AFullListWhoseBlockCannotGrowRefusesAndStaysAsItWas) {
  PinnableList list;
  list.Init(2);
  Fill(list, {1, 2});
  // Two items in a capacity of 2 leave InsertAt needing a bigger block, which the lock forbids, so
  // it answers -1.
  ASSERT_NE(memLock(list.storage()), nullptr);  // a locked block cannot be resized
  EXPECT_EQ(list.InsertAt(3, 0), -1);
  EXPECT_EQ(ItemsOf(list), (std::vector<TListItem>{1, 2}));
  EXPECT_EQ(list.Capacity(), 2u);
  memUnlock(list.storage());
  EXPECT_EQ(list.InsertAt(3, 0), 0);
  EXPECT_EQ(ItemsOf(list), (std::vector<TListItem>{3, 1, 2}));
}

TEST_F(ListTest, ItemsSurviveTheBlockMovingBetweenCalls) {
  TList list;
  list.Init(0);
  std::vector<TListItem> expected;
  for (TListItem i = 0; i < 1000; ++i) {
    list.InsertAt(i, static_cast<std::uint32_t>(i / 2));
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(i / 2), i);
    // Other blocks come and go around the list's block.
    const MemHandle other = memAllocHandle(static_cast<std::uint32_t>(64 + i));
    memFreeHandle(other);
  }
  EXPECT_EQ(ItemsOf(list), expected);
}

}  // namespace
