// Purging: which blocks go and in what order, the hook's say, and what a
// purged handle looks like afterwards.
#include <stdexcept>
#include <vector>

#include "mem/mem_test_support.h"
#include "os/os_core.h"

namespace {

// What the purge hook was asked, and how it answers: refuses handles of
// class 1, raises for class 2, allows the rest.
struct HookLog {
  static inline std::vector<MemHandle> asked;
  static inline std::uintptr_t lastArgument = 0;
  static inline bool stopPurgingOnFirstCall = false;

  static int Hook(MemHandle handle, std::uintptr_t argument) {
    asked.push_back(handle);
    lastArgument = argument;
    if (stopPurgingOnFirstCall) memSetPurging(0);
    switch (memGetPurgeClass(handle)) {
      case 1: return 0;
      case 2: throw std::runtime_error("hook failed");
      default: return 1;
    }
  }
};

class MemPurge : public vorlak::test_support::MemTest {
 protected:
  void SetUp() override {
    MemTest::SetUp();
    HookLog::asked.clear();
    HookLog::stopPurgingOnFirstCall = false;
  }

  // A purgeable handle of `size` bytes whose use counter is `uses`.
  static MemHandle Purgeable(std::uint32_t size, int uses) {
    const MemHandle handle = memAllocHandle(size);
    memSetPurgeable(handle, 1);
    for (int i = 0; i < uses; ++i) {
      memLock(handle);
      memUnlock(handle);
    }
    return handle;
  }
  static bool Purged(MemHandle handle) { return memIsValidHandle(handle) == 1 && memGetHandleSize(handle) == 0; }
};

TEST_F(MemPurge, TheLeastUsedBlocksGoFirst) {
  memSetPurgeHook(HookLog::Hook);
  const MemHandle used5 = Purgeable(100, 5);
  const MemHandle used0 = Purgeable(100, 0);
  const MemHandle used2 = Purgeable(100, 2);

  EXPECT_EQ(memPurge(100, 0), 100u);
  EXPECT_TRUE(Purged(used0));
  EXPECT_FALSE(Purged(used2));
  EXPECT_FALSE(Purged(used5));

  EXPECT_EQ(memPurge(200, 0), 200u);  // sweeps with thresholds 2, then 3
  EXPECT_TRUE(Purged(used2));
  EXPECT_TRUE(Purged(used5));
  EXPECT_EQ(HookLog::asked, (std::vector<MemHandle>{used0, used2, used5}));
}

TEST_F(MemPurge, APassAgesTheCountersOfTheBlocksItKeeps) {
  const MemHandle used5 = Purgeable(100, 5);
  const MemHandle used2 = Purgeable(100, 2);
  ASSERT_EQ(memPurge(100, 0), 100u);  // lowers used5 to 3, then purges used2
  EXPECT_TRUE(Purged(used2));

  const MemHandle used4 = Purgeable(100, 4);
  ASSERT_EQ(memPurge(100, 0), 100u);
  EXPECT_TRUE(Purged(used5));  // its 5 uses are older than the 4 of the newcomer
  EXPECT_FALSE(Purged(used4));
}

TEST_F(MemPurge, OnlyUnlockedPurgeableBlocksCountAndGo) {
  const MemHandle candidate = Purgeable(300, 0);
  const MemHandle locked = Purgeable(200, 0);
  const MemHandle kept = memAllocHandle(100);
  const MemHandle empty = Purgeable(0, 0);
  ASSERT_NE(memLock(locked), nullptr);

  EXPECT_EQ(memPurge(0, 0), 300u);
  EXPECT_EQ(memPurge(0xFFFFFFFFu, 0), 300u);
  EXPECT_TRUE(Purged(candidate));
  EXPECT_EQ(memGetHandleSize(locked), 200);
  EXPECT_EQ(memGetHandleSize(kept), 100);
  EXPECT_TRUE(Purged(empty));
  EXPECT_EQ(memPurge(0, 0), 0u);

  EXPECT_EQ(memUnlock(locked), 0);
  EXPECT_EQ(memPurge(0, 0), 200u);
}

TEST_F(MemPurge, APurgedHandleStaysAllocatedAndEmptyUntilReloaded) {
  const MemHandle handle = HandleWith("resource data");
  memSetPurgeable(handle, 1);
  ASSERT_EQ(memPurge(1, 0), 13u);

  EXPECT_EQ(memIsValidHandle(handle), 1);
  EXPECT_EQ(memGetHandleSize(handle), 0);
  EXPECT_EQ(memLock(handle), nullptr);
  EXPECT_EQ(memGetError(), kMemErrEmpty);
  EXPECT_EQ(memGetPointer(handle), nullptr);
  EXPECT_EQ(memSetPurgeable(handle, 1), 1);

  ASSERT_EQ(memResizeHandle(handle, 6), 0);  // the owner reloads it
  std::memcpy(memGetPointer(handle), "reload", 6);
  EXPECT_EQ(DataOf(handle), "reload");
  EXPECT_EQ(memFreeHandle(handle), 0);
}

TEST_F(MemPurge, TheHookDecidesAndARaisingHookCountsAsYes) {
  memSetPurgeHook(HookLog::Hook);
  const MemHandle refused = Purgeable(100, 0);
  const MemHandle raising = Purgeable(100, 0);
  const MemHandle allowed = Purgeable(100, 3);
  memSetPurgeClass(refused, 1);
  memSetPurgeClass(raising, 2);

  EXPECT_EQ(memPurge(1000, 42), 200u);
  EXPECT_EQ(memGetError(), kErrCallbackRaised);
  EXPECT_EQ(HookLog::lastArgument, 42u);
  EXPECT_FALSE(Purged(refused));
  EXPECT_TRUE(Purged(raising));
  EXPECT_TRUE(Purged(allowed));
  // The refused handle sat at counter 0 and was not asked again in that pass.
  EXPECT_EQ(HookLog::asked, (std::vector<MemHandle>{refused, raising, allowed}));

  memSetPurgeHook(nullptr);
  EXPECT_EQ(memPurge(1000, 0), 100u);
  EXPECT_EQ(memGetError(), 0);
}

TEST_F(MemPurge, SwitchingPurgingOffStopsEvenARunningPass) {
  const MemHandle first = Purgeable(100, 0);
  const MemHandle second = Purgeable(100, 0);
  EXPECT_EQ(memSetPurging(0), 1);
  EXPECT_EQ(memPurge(1000, 0), 0u);
  EXPECT_FALSE(Purged(first));
  EXPECT_EQ(memSetPurging(1), 0);

  HookLog::stopPurgingOnFirstCall = true;
  memSetPurgeHook(HookLog::Hook);
  EXPECT_EQ(memPurge(1000, 0), 100u);  // the first goes; the pass ends before the second
  EXPECT_TRUE(Purged(first));
  EXPECT_FALSE(Purged(second));
}

TEST_F(MemPurge, ThreePurgeClassesAreHandedOutPerStart) {
  EXPECT_EQ(memAllocPurgeClass(), 1);
  EXPECT_EQ(memAllocPurgeClass(), 2);
  EXPECT_EQ(memAllocPurgeClass(), 3);
  EXPECT_EQ(memAllocPurgeClass(), 0);
  EXPECT_EQ(memGetError(), kMemErrNoPurgeClass);
  ASSERT_EQ(memInit(800, 0), 0);
  EXPECT_EQ(memAllocPurgeClass(), 1);
}

}  // namespace
