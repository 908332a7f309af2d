// The lock order of cooperative mutexes: each cooperative thread keeps the
// record of the mutexes it holds, checked against the engine's ranks and
// against the locks its Windows thread holds.
#include "os/threads/os_lock_holds.h"
#include "os/threads/threads_test_support.h"
#include "platform/lock_order.h"

namespace vorlak::threads::test_support {
namespace {

using platform::LockRank;

class CooperativeMutexOrder : public ThreadsTest {
 protected:
  void SetUp() override {
    ThreadsTest::SetUp();
    if (!platform::LockOrderChecked()) GTEST_SKIP() << "this build does not check the lock order";
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  }
};

TEST_F(CooperativeMutexOrder, DownTheTableRecursivelyAndEachCooperativeThreadWithItsOwnRecord) {
  OsMutex* openFiles = CreateRankedMutex(LockRank::kEngineOpenFiles);
  OsMutex* file = CreateRankedMutex(LockRank::kEngineFile);
  OsMutex* drive = CreateRankedMutex(LockRank::kEngineDrive);
  {
    MutexHold list(openFiles);
    MutexHold one(file);
    MutexHold disk(drive);
    MutexHold again(openFiles);  // recursive, with later ones held
    EXPECT_EQ(again.error(), 0);
  }

  // Another cooperative thread of this Windows thread holds the drive while
  // this one takes the list: the drive is not this one's.
  bool holding = false;
  bool done = false;
  OsThread* other = Start([&] {
    MutexHold disk(drive);
    holding = true;
    while (!done) osSleep(0);
  });
  osSleep(0);
  ASSERT_TRUE(holding);
  {
    MutexHold list(openFiles);
    EXPECT_EQ(list.error(), 0);
  }
  done = true;
  ASSERT_EQ(osWaitForObject(other, -1), 0);

  // Clients' own mutexes and the files they lock nest in either order, and
  // only try (time-out 0) needs no order at all.
  OsMutex* clientOne = osCreateMutex(1);
  OsMutex* clientTwo = osCreateMutex(1);
  OsMutex* otherFile = CreateRankedMutex(LockRank::kEngineFile);
  {
    MutexHold held(file);
    MutexHold first(clientTwo);
    MutexHold second(clientOne);
    MutexHold secondFile(otherFile);
    MutexHold below(drive);
    ASSERT_EQ(osWaitForObject(openFiles, 0), 0);
    EXPECT_EQ(osReleaseMutex(openFiles), 0);
  }
  for (OsMutex* mutex : {openFiles, file, drive, clientOne, clientTwo, otherFile}) EXPECT_EQ(osDeleteObject(mutex), 0);
}

TEST_F(CooperativeMutexOrder, AWrongOrderStopsNamingBothLocks) {
  struct Wrong {
    const char* what;
    std::function<void()> take;
    const char* message;
  } wrongs[] = {
      {"the file list under a drive",
       [] {
         MutexHold disk(CreateRankedMutex(LockRank::kEngineDrive));
         MutexHold list(CreateRankedMutex(LockRank::kEngineOpenFiles));
       },
       "lock order violated: taking \"open files\" while holding \"drive operations\""},
      {"the movie layer under a wave sound",
       [] {
         MutexHold wave(CreateRankedMutex(LockRank::kEngineWaveObject));
         MutexHold movies(CreateRankedMutex(LockRank::kEngineMovieLayer));
       },
       "lock order violated: taking \"engine movie layer\" while holding \"wave sound\""},
      {"two drives",
       [] {
         MutexHold one(CreateRankedMutex(LockRank::kEngineDrive));
         MutexHold other(CreateRankedMutex(LockRank::kEngineDrive));
       },
       "taking a second lock of rank \"drive operations\" while holding \"drive operations\""},
      {"a client's mutex under the engine's",
       [] {
         MutexHold config(CreateRankedMutex(LockRank::kEngineConfigFile));
         MutexHold mine(osCreateMutex(1));
       },
       "lock order violated: taking \"client mutex\" while holding \"configuration file\""},
      {"a wait with a lock of the Windows thread held",
       [] {
         platform::RankedMutex timers(LockRank::kEngineTimers);
         std::lock_guard running(timers);
         MutexHold list(CreateRankedMutex(LockRank::kEngineOpenFiles));
       },
       "lock order violated: taking \"open files\" while holding \"engine timers\""},
  };
  for (const Wrong& wrong : wrongs) EXPECT_DEATH(wrong.take(), wrong.message) << wrong.what;
}

TEST_F(CooperativeMutexOrder, SwitchingThreadsWithALockOfTheWindowsThreadHeldStops) {
  bool ran = false;
  Start([&] { ran = true; });
  EXPECT_DEATH(
      {
        platform::RankedMutex timers(LockRank::kEngineTimers);
        std::lock_guard running(timers);
        osSleep(0);
      },
      "lock order violated: taking \"cooperative thread switch\" while holding \"engine timers\"");
  osSleep(0);  // with nothing held
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace vorlak::threads::test_support
