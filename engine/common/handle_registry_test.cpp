#include "common/handle_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace vorlak {
namespace {

struct Thing;  // what callers hold: never defined
struct Record {
  int value = 0;
};
struct Other;

using Things = HandleRegistry<Thing, Record, 0x5448>;  // "TH"
using Others = HandleRegistry<Other, Record, 0x4F54>;  // "OT"

Thing* Forge(std::uintptr_t value) { return reinterpret_cast<Thing*>(value); }

// The fault a handle that is an address lets through: a record disposed and
// a new one made at the same address (or in the same slot) is the new one
// to every stale holder. Here the very same record is registered again.
TEST(HandleRegistry, AStaleHandleStaysRefusedWhenItsRecordOrSlotIsReused) {
  Things things;
  Record record{1};
  Thing* stale = things.Add(record);
  ASSERT_EQ(things.Find(stale), &record);
  things.Remove(stale);
  Thing* fresh = things.Add(record);
  EXPECT_NE(fresh, stale);
  EXPECT_EQ(things.Find(stale), nullptr);
  EXPECT_EQ(things.Find(fresh), &record);
  // Removing the stale one again leaves the fresh one alone.
  things.Remove(stale);
  EXPECT_EQ(things.Find(fresh), &record);
}

TEST(HandleRegistry, RefusesWhatItNeverHandedOut) {
  Things things;
  Others others;
  Record record;
  Thing* handle = things.Add(record);
  Other* other = others.Add(record);
  const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(handle);
  struct Case {
    const char* what;
    Thing* handle;
  };
  const Case cases[] = {
      {"null", nullptr},
      {"minus one", Forge(~std::uintptr_t{0})},
      {"the record's address", reinterpret_cast<Thing*>(&record)},
      {"a handle of another kind", reinterpret_cast<Thing*>(other)},
      {"the next slot", Forge(key + 1)},
      {"another generation", Forge(key + (std::uintptr_t{1} << 32))},
      {"no mark", Forge(key & 0xFFFF'FFFF'FFFFu)},
  };
  for (const Case& c : cases) EXPECT_EQ(things.Find(c.handle), nullptr) << c.what;
  EXPECT_EQ(others.Find(other), &record);
}

TEST(HandleRegistration, ResetAndDestructionMakeTheHandleStale) {
  Things things;
  Record record;
  Thing* dropped = nullptr;
  {
    Things::Registration registration;
    EXPECT_EQ(registration.handle(), nullptr);
    Thing* first = registration.Register(things, record);
    EXPECT_EQ(registration.handle(), first);
    // Registering again hands out a new handle; the first one is stale.
    dropped = registration.Register(things, record);
    EXPECT_EQ(things.Find(first), nullptr);
    EXPECT_EQ(things.Find(dropped), &record);
    registration.Reset();
    EXPECT_EQ(registration.handle(), nullptr);
    EXPECT_EQ(things.Find(dropped), nullptr);
    dropped = registration.Register(things, record);
  }
  EXPECT_EQ(things.Find(dropped), nullptr);
}

std::uint32_t SlotOf(const Thing* handle) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)); }

// Freed slots are taken again oldest first, each time under a new
// generation, so the table does not grow while records come and go.
TEST(HandleRegistry, FreedSlotsAreTakenOldestFirstWithoutGrowing) {
  Things things;
  Record records[3];
  Thing* handles[3];
  for (int i = 0; i < 3; ++i) handles[i] = things.Add(records[i]);
  std::vector<Thing*> stale;
  for (int round = 0; round < 100; ++round) {
    // Free the second, then the first: they come back in that order.
    const int order[2] = {1, 0};
    for (int i : order) {
      stale.push_back(handles[i]);
      things.Remove(handles[i]);
    }
    const std::uint32_t firstFreed = SlotOf(handles[1]);
    const std::uint32_t secondFreed = SlotOf(handles[0]);
    handles[1] = things.Add(records[1]);
    handles[0] = things.Add(records[0]);
    ASSERT_EQ(SlotOf(handles[1]), firstFreed);
    ASSERT_EQ(SlotOf(handles[0]), secondFreed);
  }
  for (Thing* each : stale) EXPECT_EQ(things.Find(each), nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(things.Find(handles[i]), &records[i]);
    EXPECT_LE(SlotOf(handles[i]), 3u) << "no slot beyond the three ever in use";
  }
}

// The calls are made inside C-shaped calls and destructors: none throws.
// Running out of memory is a null handle from Add and Register.
static_assert(noexcept(std::declval<Things&>().Add(std::declval<Record&>())));
static_assert(noexcept(std::declval<const Things&>().Find(nullptr)));
static_assert(noexcept(std::declval<Things&>().Remove(nullptr)));
static_assert(noexcept(std::declval<Things::Registration&>().Register(std::declval<Things&>(),
                                                                        std::declval<Record&>())));
static_assert(noexcept(std::declval<Things::Registration&>().Reset()));

// Checks come from other threads (events are set from any Windows thread)
// while the owner makes and drops records.
TEST(HandleRegistry, ChecksOnOtherThreadsWhileRecordsComeAndGo) {
  Things things;
  Record kept{7};
  Thing* handle = things.Add(kept);
  std::thread checker([&] {
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(things.Find(handle), &kept);
  });
  std::vector<Record> records(64);
  for (int round = 0; round < 200; ++round) {
    std::vector<Thing*> made;
    for (Record& record : records) made.push_back(things.Add(record));
    for (Thing* each : made) things.Remove(each);
  }
  checker.join();
}

}  // namespace
}  // namespace vorlak
