#include <atomic>
#include <thread>

#include "os/threads/thread_lifecycle.h"
#include "os/threads/thread_manager.h"
#include "os/threads/threads_test_support.h"

namespace vorlak::threads::test_support {
namespace {

using ::testing::ElementsAre;

class DeferLockTest : public ThreadsTest {
 protected:
  void SetUp() override {
    ThreadsTest::SetUp();
    osDeferLockInit(&lock, 0);
  }

  // A call that records its tag and the Windows thread it ran on.
  struct Recorder {
    DeferLockTest* test;
    int tag;
    DeferredCall call;
  };
  Recorder& MakeCall(int tag) {
    recorders_.push_back(std::make_unique<Recorder>(Recorder{this, tag, {}}));
    Recorder& recorder = *recorders_.back();
    recorder.call.callback = [](void* self) {
      auto& r = *static_cast<Recorder*>(self);
      r.test->ran.push_back(r.tag);
      r.test->ranOn.push_back(GetCurrentThreadId());
    };
    recorder.call.userData = &recorder;
    return recorder;
  }

  DeferLock lock;
  std::vector<int> ran;
  std::vector<DWORD> ranOn;

 private:
  std::vector<std::unique_ptr<Recorder>> recorders_;
};

TEST_F(DeferLockTest, PostRunsAtOnceWhenFreeAndOncePerPostInOrderWhenLeft) {
  DeferredCall& one = MakeCall(1).call;
  DeferredCall& two = MakeCall(2).call;
  osDeferLockPost(&lock, &one);
  EXPECT_THAT(ran, ElementsAre(1));

  osDeferLockEnter(&lock);
  osDeferLockEnter(&lock);
  osDeferLockPost(&lock, &two);
  osDeferLockPost(&lock, &one);
  osDeferLockPost(&lock, &two);
  EXPECT_EQ(two.postCount, 2);
  EXPECT_TRUE(two.queued);
  osDeferLockLeave(&lock);
  EXPECT_THAT(ran, ElementsAre(1));
  osDeferLockLeave(&lock);
  EXPECT_THAT(ran, ElementsAre(1, 2, 1, 2));
  EXPECT_EQ(two.postCount, 0);
  EXPECT_FALSE(two.queued);
}

TEST_F(DeferLockTest, DiscardDropsQueuedCallsWithoutRunningThem) {
  DeferredCall& one = MakeCall(1).call;
  osDeferLockEnter(&lock);
  osDeferLockPost(&lock, &one);
  osDeferLockDiscard(&lock);
  EXPECT_EQ(one.postCount, 0);
  EXPECT_FALSE(one.queued);
  osDeferLockLeave(&lock);
  EXPECT_TRUE(ran.empty());
}

// Posted from another Windows thread, a call never runs there: the main
// thread runs it when it next looks, even though no one holds the lock and
// the poster left it last.
TEST_F(DeferLockTest, CallsFromOtherWindowsThreadsRunOnTheMainThread) {
  DeferredCall& whileFree = MakeCall(1).call;
  DeferredCall& whileHeld = MakeCall(2).call;
  std::thread poster([&] {
    osDeferLockPost(&lock, &whileFree);
    osDeferLockEnter(&lock);
    osDeferLockPost(&lock, &whileHeld);
    osDeferLockLeave(&lock);
  });
  poster.join();
  EXPECT_TRUE(ran.empty());

  osPumpDeferredCalls();
  EXPECT_THAT(ran, ElementsAre(1, 2));
  EXPECT_THAT(ranOn, ElementsAre(GetCurrentThreadId(), GetCurrentThreadId()));
}

TEST_F(DeferLockTest, MainThreadPostRunsAfterCallsStillWaitingFromOtherThreads) {
  DeferredCall& fromOther = MakeCall(1).call;
  DeferredCall& fromMain = MakeCall(2).call;
  std::thread([&] { osDeferLockPost(&lock, &fromOther); }).join();
  osDeferLockPost(&lock, &fromMain);
  EXPECT_THAT(ran, ElementsAre(1, 2));
}

TEST_F(DeferLockTest, EventSetFromAnotherThreadWhileTheLockIsHeldTakesEffectInOrder) {
  OsEvent* endsSet = osCreateEvent(0);
  OsEvent* endsReset = osCreateEvent(0);
  DeferLock& managerLock = Manager().lock;
  osDeferLockEnter(&managerLock);
  std::thread([&] {
    EXPECT_EQ(osSetEvent(endsSet), 0);
    EXPECT_EQ(osResetEvent(endsSet), 0);
    EXPECT_EQ(osSetEvent(endsSet), 0);
    EXPECT_EQ(osSetEvent(endsReset), 0);
    EXPECT_EQ(osSetEvent(endsReset), 0);
    EXPECT_EQ(osResetEvent(endsReset), 0);
  }).join();
  EXPECT_EQ(osWaitForObject(endsSet, 0), kThreadErrTimedOut);

  osDeferLockLeave(&managerLock);
  EXPECT_EQ(osWaitForObject(endsSet, 0), 0);
  EXPECT_EQ(osWaitForObject(endsReset, 0), kThreadErrTimedOut);
}

TEST_F(DeferLockTest, WaitWithoutLimitEndsWhenAnotherThreadSetsTheEvent) {
  OsEvent* event = osCreateEvent(0);
  std::thread setter([&] { osSetEvent(event); });
  EXPECT_EQ(osWaitForObject(event, -1), 0);
  setter.join();
}

// A main thread asleep in its message loop is woken by the post and runs the
// call from the OS manager's message hook.
TEST_F(DeferLockTest, MessageLoopWakesForCallsPostedFromOtherThreads) {
  OsEvent* event = osCreateEvent(0);
  std::thread setter([&] { osSetEvent(event); });
  while (osWaitForObject(event, 0) != 0) {
    WaitMessage();
    PumpMessages();
  }
  setter.join();
}

TEST_F(DeferLockTest, DeletingAnEventDropsItsQueuedCalls) {
  OsEvent* event = osCreateEvent(0);
  DeferLock& managerLock = Manager().lock;
  osDeferLockEnter(&managerLock);
  EXPECT_EQ(osSetEvent(event), 0);
  std::thread([&] { EXPECT_EQ(osSetEvent(event), 0); }).join();
  ASSERT_EQ(osDeleteObject(event), 0);
  osDeferLockLeave(&managerLock);  // nothing left that points at the event
  osPumpDeferredCalls();

  // The same while another thread keeps setting it.
  event = osCreateEvent(0);
  std::atomic<int> posted = 0;
  OsErr lastResult = 0;
  std::thread setter([&] {
    for (int i = 0; i < 1000000 && lastResult == 0; ++i) {
      lastResult = osSetEvent(event);
      posted = i + 1;
    }
  });
  while (posted < 10) std::this_thread::yield();
  ASSERT_EQ(osDeleteObject(event), 0);
  setter.join();
  osPumpDeferredCalls();
  EXPECT_EQ(lastResult, kThreadErrBadObject);
}

}  // namespace
}  // namespace vorlak::threads::test_support
