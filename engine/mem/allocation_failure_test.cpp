// Running short: allocations purge before they fail, the failure hook gets
// the last word, and a full handle table.
#include <stdexcept>
#include <utility>

#include "mem/mem_state.h"
#include "mem/mem_test_support.h"
#include "os/os_core.h"

namespace {

using vorlak::mem::test_hooks::SetAllocationBudget;

// Records the failure hook's calls; frees `victim` and asks for another try
// when one is set.
struct FailureHook {
  static inline int calls = 0;
  static inline std::uint32_t bytes = 0;
  static inline MemErr code = 0;
  static inline MemHandle victim = 0;

  static int FreeVictim(std::uint32_t askedBytes, MemErr askedCode) {
    ++calls;
    bytes = askedBytes;
    code = askedCode;
    if (victim == 0) return 0;
    memFreeHandle(std::exchange(victim, MemHandle{0}));
    return 1;
  }
  static int Raise(std::uint32_t, MemErr) { throw std::runtime_error("hook failed"); }
};

class MemAllocationFailure : public vorlak::test_support::MemTest {
 protected:
  void SetUp() override {
    MemTest::SetUp();
    FailureHook::calls = 0;
    FailureHook::victim = 0;
  }
};

TEST_F(MemAllocationFailure, AnAllocationPurgesWhatItNeedsBeforeFailing) {
  SetAllocationBudget(10000);
  const MemHandle old = HandleWith(std::string(4000, 'o'));
  const MemHandle recent = HandleWith(std::string(4000, 'r'));
  memSetPurgeable(old, 1);
  memSetPurgeable(recent, 1);
  memGetPointer(recent);

  const MemHandle fresh = memAllocHandle(4000);
  ASSERT_NE(fresh, 0);
  EXPECT_EQ(memGetHandleSize(old), 0);  // the least used went
  EXPECT_EQ(DataOf(recent), std::string(4000, 'r'));

  memSetFailureHook(FailureHook::FreeVictim);
  EXPECT_EQ(memAllocPtr(9000), nullptr);  // even purging everything leaves too little
  EXPECT_EQ(memGetError(), kMemErrNoMemory);
  EXPECT_EQ(FailureHook::calls, 1);
  EXPECT_EQ(FailureHook::bytes, 9000u);
  EXPECT_EQ(FailureHook::code, kMemErrNoMemory);
  EXPECT_EQ(memGetHandleSize(recent), 0);
}

TEST_F(MemAllocationFailure, TheFailureHookCanMakeRoomOrGiveUp) {
  SetAllocationBudget(10000);
  const MemHandle pinned = HandleWith(std::string(6000, 'p'));
  memSetFailureHook(FailureHook::FreeVictim);
  FailureHook::victim = pinned;
  EXPECT_NE(memAllocHandle(6000), 0);
  EXPECT_EQ(FailureHook::calls, 1);
  EXPECT_EQ(memIsValidHandle(pinned), 0);

  memSetFailureHook(FailureHook::Raise);
  EXPECT_EQ(memAllocHandle(6000), 0);
  EXPECT_EQ(memGetError(), kErrCallbackRaised);
}

TEST_F(MemAllocationFailure, AResizeNeverPurgesTheBlockItIsResizing) {
  SetAllocationBudget(10000);
  const MemHandle growing = HandleWith(std::string(4000, 'g'));
  memSetPurgeable(growing, 1);
  EXPECT_EQ(memResizeHandle(growing, 12000), kMemErrNoMemory);
  EXPECT_EQ(DataOf(growing), std::string(4000, 'g'));

  const MemHandle spare = HandleWith(std::string(4000, 's'));
  memSetPurgeable(spare, 1);
  memGetPointer(spare);
  memGetPointer(spare);  // used more than `growing`, which would otherwise go first
  ASSERT_EQ(memResizeHandle(growing, 7000), 0);
  EXPECT_EQ(DataOf(growing).substr(0, 4000), std::string(4000, 'g'));
  EXPECT_EQ(memGetHandleSize(spare), 0);
}

TEST_F(MemAllocationFailure, GrowingTheTablePurgesWhenMemoryIsShort) {
  // Purging it leaves room for 256 more entries, and the budget alone does not.
  const MemHandle purgeable = memAllocHandle(256 * sizeof(vorlak::mem::HandleEntry));
  memSetPurgeable(purgeable, 1);
  SetAllocationBudget(1000);
  for (int i = 2; i <= 256; ++i) ASSERT_NE(memAllocHandle(0), 0);  // the first 256 entries are in use

  EXPECT_EQ(memAllocHandle(0), 257);
  EXPECT_EQ(memGetHandleSize(purgeable), 0);

  SetAllocationBudget(0);
  for (int i = 258; i <= 512; ++i) ASSERT_NE(memAllocHandle(0), 0);
  memSetFailureHook(FailureHook::FreeVictim);
  EXPECT_EQ(memAllocHandle(0), 0);
  EXPECT_EQ(memGetError(), kMemErrNoMemory);
  EXPECT_EQ(FailureHook::code, kMemErrNoMemory);
}

TEST_F(MemAllocationFailure, AFullTableFailsUnlessTheHookFreesAHandle) {
  ASSERT_EQ(memInit(800, 0xFFFF), 0);
  MemHandle last = 0;
  for (std::uint32_t i = 0; i < 0xFFFF; ++i) ASSERT_NE(last = memAllocHandle(0), 0) << i;
  EXPECT_EQ(last, 0xFFFF);

  const std::uint32_t freeBefore = memGetFreeSpace();
  EXPECT_EQ(memAllocHandle(1000), 0);
  EXPECT_EQ(memGetError(), kMemErrTableFull);
  EXPECT_EQ(memGetFreeSpace(), freeBefore);  // the block made first was given back

  memSetFailureHook(FailureHook::FreeVictim);
  FailureHook::victim = 77;
  EXPECT_EQ(memAllocHandle(1000), 77);
  EXPECT_EQ(FailureHook::bytes, 0u);
  EXPECT_EQ(FailureHook::code, kMemErrTableFull);
  EXPECT_EQ(memGetHandleSize(77), 1000);
}

}  // namespace
