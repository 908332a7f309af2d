// The lock-order check: out of order, twice, or beside a lock of the same
// rank stops the program; recursion and any release order are fine.
#include "platform/lock_order.h"

#include <gtest/gtest.h>

#include <mutex>
#include <shared_mutex>

namespace platform {
namespace {

class LockOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LockOrderChecked()) GTEST_SKIP() << "this build does not check the lock order";
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  }
};

TEST_F(LockOrderTest, LocksTakenDownTheTableAndReleasedInAnyOrder) {
  RankedRecursiveMutex gdi(LockRank::kGdi);
  RankedMutex windows(LockRank::kWindowManager);
  RankedMutex atoms(LockRank::kAtoms);
  gdi.lock();
  windows.lock();
  gdi.lock();  // recursive, even with a later lock held
  atoms.lock();
  gdi.unlock();  // not last in, first out
  windows.unlock();
  gdi.unlock();
  atoms.unlock();
  // With everything released, any lock may come first again.
  std::lock_guard again(atoms);
}

TEST_F(LockOrderTest, TakingALockAboveOneHeldStops) {
  EXPECT_DEATH(
      {
        RankedMutex windows(LockRank::kWindowManager);
        RankedRecursiveMutex gdi(LockRank::kGdi);
        std::lock_guard first(windows);
        std::lock_guard second(gdi);
      },
      "lock order violated: taking \"GDI\" while holding \"window manager\"");
}

TEST_F(LockOrderTest, TwoLocksOfOneRankStop) {
  EXPECT_DEATH(
      {
        RankedMutex one(LockRank::kKernelObject);
        RankedMutex other(LockRank::kKernelObject);
        std::lock_guard first(one);
        std::lock_guard second(other);
      },
      "taking a second lock of rank \"kernel object\"");
}

TEST_F(LockOrderTest, TakingANonRecursiveLockAgainStops) {
  EXPECT_DEATH(
      {
        RankedMutex windows(LockRank::kWindowManager);
        windows.lock();
        windows.lock();
      },
      "taking again the non-recursive lock \"window manager\"");
}

TEST_F(LockOrderTest, ASharedHoldIsCheckedAsAnyOther) {
  RankedMutex windows(LockRank::kWindowManager);
  RankedSharedMutex instances(LockRank::kRegistryInstances);
  {
    std::lock_guard first(windows);
    std::shared_lock reading(instances);  // further down: in order
  }
  EXPECT_DEATH(
      {
        std::shared_lock reading(instances);
        std::lock_guard second(windows);
      },
      "lock order violated: taking \"window manager\" while holding \"component instances\"");
}

TEST_F(LockOrderTest, TryLockOutOfOrderCannotDeadlockAndIsAllowed) {
  RankedMutex windows(LockRank::kWindowManager);
  RankedRecursiveMutex gdi(LockRank::kGdi);
  std::lock_guard first(windows);
  ASSERT_TRUE(gdi.try_lock());
  gdi.unlock();
}

TEST_F(LockOrderTest, WaitingKeepsTheRank) {
  RankedMutex windows(LockRank::kWindowManager);
  ConditionVariable changed;
  std::unique_lock lock(windows);
  changed.wait_for(lock, std::chrono::milliseconds(0));
  // Still held, and still in order for what comes below it.
  RankedMutex atoms(LockRank::kAtoms);
  std::lock_guard below(atoms);
}

}  // namespace
}  // namespace platform
