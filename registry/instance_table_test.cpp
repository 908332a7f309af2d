// The instance table's numbers (slot, sequence and tag, lowest free slot
// first, stale once released or cleared) and its lookups from other threads
// while instances open and close.
#include "instance_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace cinreg {
namespace {

// The two entries return different values, so a test can tell which entry a lookup handed back.
std::int32_t InstanceTableTestEntry(std::uint16_t, std::int16_t, std::uintptr_t, void*) { return 0; }
std::int32_t InstanceTableOtherEntry(std::uint16_t, std::int16_t, std::uintptr_t, void*) { return 1; }

// Differs from the 0x80, 0x81 and 0x86 tags used below, so a tag mismatch is always visible.
constexpr std::uint8_t kInstanceTableTestTag = 0x85;

// Builds the number the table should give; for example, index 1, sequence 0x81 and tag 0x80 give
// 0x80810001.
ComponentInstance InstanceNumber(std::uint32_t index, std::uint32_t sequence, std::uint32_t tag) {
  return index | sequence << 16 | tag << 24;
}

TEST(InstanceTableNumbers, SlotSequenceAndTagMakeTheNumberAndTheLowestFreeSlotGoesFirst) {
  InstanceTable table;
  const ComponentInstance first = table.Take(3, &InstanceTableTestEntry, kInstanceTableTestTag, 7);
  const ComponentInstance second = table.Take(4, &InstanceTableTestEntry, 0x80, 7);
  // Slot 0 and the first sequence 0x81 with tag 0x85 give 0x85810000; the second take lands in
  // slot 1.
  EXPECT_EQ(first, InstanceNumber(0, 0x81, kInstanceTableTestTag));
  EXPECT_EQ(second, InstanceNumber(1, 0x81, 0x80));
  ASSERT_NE(table.Resolve(first), nullptr);
  EXPECT_EQ(table.Resolve(first)->component, 3);
  EXPECT_EQ(table.Resolve(first)->ownerThread, 7u);

  table.Release(first);
  EXPECT_EQ(table.Resolve(first), nullptr);
  ComponentEntryProc entry = nullptr;
  std::uintptr_t storage = 0;
  EXPECT_FALSE(table.Lookup(first, &entry, &storage));
  // Slot 0 again, with the next sequence and the new component's tag.
  const ComponentInstance third = table.Take(5, &InstanceTableOtherEntry, 0x81, 7);
  EXPECT_EQ(third, InstanceNumber(0, 0x82, 0x81));
  EXPECT_EQ(table.Resolve(first), nullptr);
  ASSERT_TRUE(table.Lookup(third, &entry, &storage));
  EXPECT_EQ(entry, &InstanceTableOtherEntry);
  // Nothing was stored for this record, so the lookup copies out the record's initial 0.
  EXPECT_EQ(storage, 0u);
}

TEST(InstanceTableNumbers, OnlyTheWholeNumberResolves) {
  InstanceTable table;
  const ComponentInstance instance = table.Take(0, &InstanceTableTestEntry, kInstanceTableTestTag, 1);
  ASSERT_NE(instance, 0u);
  const struct {
    const char* what;
    ComponentInstance number;
  } refused[] = {
      {"another tag", InstanceNumber(0, 0x81, 0x86)},
      {"another sequence", InstanceNumber(0, 0x82, kInstanceTableTestTag)},
      {"a component id's sequence (bit 7 clear)", InstanceNumber(0, 0x01, kInstanceTableTestTag)},
      {"a slot not made", InstanceNumber(1, 0x81, kInstanceTableTestTag)},
      {"an index read as negative", InstanceNumber(0x8000, 0x81, kInstanceTableTestTag)},
      {"zero", 0},
  };
  // Each number changes one field of the live 0x85810000, or is zero; neither Resolve nor Lookup
  // may accept any of them.
  for (const auto& number : refused) {
    SCOPED_TRACE(number.what);
    EXPECT_EQ(table.Resolve(number.number), nullptr);
    ComponentEntryProc entry = nullptr;
    std::uintptr_t storage = 0;
    EXPECT_FALSE(table.Lookup(number.number, &entry, &storage));
  }
  EXPECT_NE(table.Resolve(instance), nullptr);
}

TEST(InstanceTableNumbers, TheSequenceRunsFrom0x81To0xFFAndRoundAgain) {
  InstanceTable table;
  std::vector<std::uint32_t> sequences;
  for (int i = 0; i < 128; ++i) {
    const ComponentInstance instance = table.Take(0, &InstanceTableTestEntry, 0x80, 1);
    // Taking and releasing at once reuses slot 0 every time, so only its sequence moves.
    sequences.push_back(instance >> 16 & 0xFF);
    table.Release(instance);
  }
  EXPECT_EQ(sequences.front(), 0x81u);
  // 0x81 through 0xFF is 127 sequences: entry 0x7E (126) is 0x81 + 126 = 0xFF, and entry 0x7F
  // wraps back to 0x81.
  EXPECT_EQ(sequences[0x7E], 0xFFu);
  EXPECT_EQ(sequences[0x7F], 0x81u);
}

TEST(InstanceTableNumbers, ClearingMakesEveryNumberStaleAndStartsFromTheFirstSlot) {
  InstanceTable table;
  const ComponentInstance a = table.Take(0, &InstanceTableTestEntry, 0x80, 1);
  const ComponentInstance b = table.Take(1, &InstanceTableTestEntry, 0x80, 1);
  table.Clear();
  EXPECT_EQ(table.Resolve(a), nullptr);
  EXPECT_EQ(table.Resolve(b), nullptr);
  EXPECT_EQ(table.InstanceAt(0), 0u);
  // Slot 0 last held sequence 0x81, and Clear kept it, so the next take there gets 0x82.
  EXPECT_EQ(table.Take(2, &InstanceTableTestEntry, 0x80, 1), InstanceNumber(0, 0x82, 0x80));
}

// Calls look instances up from any thread while the registry opens and
// closes others, growing the table under them.
TEST(InstanceTableThreads, LookupsFromOtherThreadsSeeTheirInstanceWhileOthersOpenAndClose) {
  InstanceTable table;
  const ComponentInstance watched = table.Take(0, &InstanceTableOtherEntry, kInstanceTableTestTag, 1);
  // The storage is set, so that each lookup checks a second field besides the entry.
  table.Resolve(watched)->storage.store(0x1234);
  std::atomic<bool> done{false};
  std::atomic<int> misses{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < 3; ++i) {
    callers.emplace_back([&] {
      while (!done.load()) {
        ComponentEntryProc entry = nullptr;
        std::uintptr_t storage = 0;
        // A failed lookup, or a wrong entry or storage, counts as a miss; one miss fails the test.
        if (!table.Lookup(watched, &entry, &storage) || entry != &InstanceTableOtherEntry || storage != 0x1234) {
          ++misses;
        }
      }
    });
  }
  for (int round = 0; round < 20; ++round) {
    std::vector<ComponentInstance> opened;
    // Opening 200 at a time reuses slots 1 to 200 with new sequences each round, while the watched
    // instance stays in slot 0.
    for (int i = 0; i < 200; ++i) opened.push_back(table.Take(1, &InstanceTableTestEntry, 0x80, 1));
    for (ComponentInstance instance : opened) table.Release(instance);
  }
  // Set only after every round, so the callers look up throughout the opening and closing.
  done = true;
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(misses.load(), 0);
}

}  // namespace
}  // namespace cinreg
