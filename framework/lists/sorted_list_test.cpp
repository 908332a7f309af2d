/*
 * Tests TSortedList: that Append and Add keep the order of the compare function in either
 * direction, that Search returns a match or the insertion point, and that IndexOf, Remove and
 * Delete pick the exact item among items that compare equal, using Record pointers ordered by key
 * alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "lists/lists.h"
#include "testing/list_test_support.h"
#include "testing/memory_test_support.h"

namespace {

using SortedListTest = framework::test_support::MemoryTest;

using framework::test_support::ItemsOf;

// Stores a signed number as an item the way the list's header describes, so -3 becomes a very
// large unsigned value.
TListItem Signed(std::intptr_t value) { return static_cast<TListItem>(value); }

TEST_F(SortedListTest, AddKeepsTheOrderOfTheCompareFunction) {
  struct Case {
    const char* name;
    TCompareFunc compare;
    std::int16_t ascending;
    std::vector<TListItem> added;
    std::vector<TListItem> kept;
  };
  const std::vector<Case> cases = {
      {"ascending", CompareUnsigned, 1, {5, 1, 4, 1, 9}, {1, 1, 4, 5, 9}},
      {"descending", CompareUnsigned, 0, {5, 1, 4, 1, 9}, {9, 5, 4, 1, 1}},
      {"signed", CompareSigned, 1, {Signed(-3), 2, Signed(-10), 0}, {Signed(-10), Signed(-3), 0, 2}},
      {"unsigned puts negatives last", CompareUnsigned, 1, {Signed(-3), 2}, {2, Signed(-3)}},
      {"no compare function", nullptr, 1, {30, 10, 20}, {10, 20, 30}},
  };
  for (const Case& c : cases) {
    TSortedList list;
    ASSERT_EQ(list.SetCompare(c.compare, c.ascending, 0), 0);
    // Append on a sorted list goes through Add, so the order of the added vector does not matter.
    for (const TListItem item : c.added) list.Append(item);
    EXPECT_EQ(ItemsOf(list), c.kept) << c.name;
  }
}

TEST_F(SortedListTest, SearchGivesTheMatchOrTheInsertionPoint) {
  TSortedList empty;
  empty.InitSorted(CompareUnsigned, 1, 0);
  // Preset to 7 so that the check below proves Search wrote 0.
  std::int16_t found = 7;
  EXPECT_EQ(empty.Search(42, &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(empty.IndexOf(42), -1);
  empty.Remove(42);
  EXPECT_EQ(empty.Count(), 0u);

  TSortedList list;
  list.InitSorted(CompareUnsigned, 1, 0);
  for (const TListItem item : {10, 20, 30, 40}) list.Add(item);
  struct Case {
    TListItem key;
    std::int32_t index;
    std::int16_t found;
  };
  // 25 falls between 20 and 30, so its insertion point is 2; 99 is past all items and gets 4, the
  // count.
  for (const Case c : {Case{5, 0, 0}, Case{10, 0, 1}, Case{25, 2, 0}, Case{40, 3, 1}, Case{99, 4, 0}}) {
    EXPECT_EQ(list.Search(c.key, &found), c.index) << c.key;
    EXPECT_EQ(found, c.found) << c.key;
  }
}

// Records ordered by their key alone: two records may compare equal and
// still be different items.
struct Record {
  int key;
  std::string name;
};
// Names are ignored, so a, b and c compare equal and the binary search alone cannot tell them
// apart.
int CompareKeys(TListItem a, TListItem b) {
  const int ka = ListPointer<Record>(a)->key;
  const int kb = ListPointer<Record>(b)->key;
  return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

std::vector<std::string> NamesOf(const TList& list) {
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < list.Count(); ++i) names.push_back(ListPointer<Record>(list.GetAt(i))->name);
  return names;
}

TEST_F(SortedListTest, RemoveAndIndexOfFindThatVeryItemAmongEqualOnes) {
  // stranger has key 1 like a, b and c, so Search finds an equal item for it, yet it is not in the
  // list.
  Record a{1, "a"}, b{1, "b"}, c{1, "c"}, d{2, "d"}, stranger{1, "stranger"};
  for (const bool descending : {false, true}) {
    SCOPED_TRACE(descending ? "descending" : "ascending");
    TSortedList list;
    list.SetCompare(CompareKeys, descending ? 0 : 1, 0);
    for (Record* r : {&a, &b, &c, &d}) list.Add(ListItemOf(r));
    ASSERT_EQ(list.Count(), 4u);

    for (Record* r : {&a, &b, &c, &d}) {
      const std::int32_t index = list.IndexOf(ListItemOf(r));
      ASSERT_GE(index, 0) << r->name;
      EXPECT_EQ(list.GetAt(static_cast<std::uint32_t>(index)), ListItemOf(r)) << r->name;
    }
    EXPECT_EQ(list.IndexOf(ListItemOf(&stranger)), -1);
    list.Remove(ListItemOf(&stranger));
    EXPECT_EQ(list.Count(), 4u);

    // Removes b itself, not whichever key-1 record the search landed on.
    list.Remove(ListItemOf(&b));
    std::vector<std::string> left = NamesOf(list);
    EXPECT_EQ(std::count(left.begin(), left.end(), "b"), 0);
    EXPECT_EQ(left.size(), 3u);
    list.Delete(ListItemOf(&a));
    left = NamesOf(list);
    // After b and a go, c and d remain in key order: c before d ascending, reversed descending.
    EXPECT_EQ(left, descending ? std::vector<std::string>({"d", "c"}) : std::vector<std::string>({"c", "d"}));
  }
}

}  // namespace
