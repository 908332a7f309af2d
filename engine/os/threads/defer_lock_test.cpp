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

// A sleep of 0 by the only thread has no choice to make, but what other
// Windows threads left still runs at it, and a thread one of those calls
// starts gets its turn within the same sleep.
TEST_F(DeferLockTest, TheOnlyThreadsSleepRunsLeftCallsAndAThreadTheyStart) {
  struct Starter {
    std::vector<std::string>* log;
    DeferredCall call;
  } starter{&log, {}};
  starter.call.callback = [](void* self) {
    auto& s = *static_cast<Starter*>(self);
    s.log->push_back("call");
    OsThread* thread = osCreateThread(
        [](void* log) { static_cast<std::vector<std::string>*>(log)->push_back("thread"); }, s.log, 0, 1);
    ASSERT_NE(thread, nullptr);
    osResumeThread(thread);
  };
  starter.call.userData = &starter;
  std::thread([&] { osDeferLockPost(&lock, &starter.call); }).join();
  EXPECT_TRUE(log.empty());

  EXPECT_EQ(osSleep(0), 0);
  EXPECT_THAT(log, ElementsAre("call", "thread"));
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

// With the lock free, what another Windows thread posted has taken effect by
// the time its call returns: the main thread's next look at the event (here
// a wait without time) sees the last state posted, before it pumps anything.
TEST_F(DeferLockTest, EventSetOrResetFromAnotherThreadWhileTheLockIsFreeTakesEffectAtOnce) {
  enum Post { kSet, kReset };
  struct FreeLockCase {
    const char* what;
    std::vector<Post> posts;
    OsErr waitResult;
  };
  const FreeLockCase cases[] = {
      {"set", {kSet}, 0},
      {"set, reset", {kSet, kReset}, kThreadErrTimedOut},
      {"set, reset, set", {kSet, kReset, kSet}, 0},
  };
  for (const FreeLockCase& each : cases) {
    SCOPED_TRACE(each.what);
    OsEvent* event = osCreateEvent(0);
    ASSERT_NE(event, nullptr);
    std::thread([&] {
      for (Post post : each.posts) EXPECT_EQ(post == kSet ? osSetEvent(event) : osResetEvent(event), 0);
    }).join();
    EXPECT_EQ(osWaitForObject(event, 0), each.waitResult);
    EXPECT_EQ(osDeleteObject(event), 0);
  }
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

// Thread messages with no window: the wake-ups other Windows threads post.
int TakeWakeMessages() {
  int count = 0;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.hwnd == nullptr && msg.message == WM_NULL) ++count;
    DispatchMessageA(&msg);
  }
  return count;
}

// The main thread runs posted calls at every sleep and wait. A program that
// does so without ever pumping messages must still find one wake-up message
// at most in its queue, however many calls arrived; once it is taken, the
// next post wakes the queue again.
TEST_F(DeferLockTest, WakeMessagesDoNotPileUpWhileTheMainThreadDoesNotPump) {
  DeferredCall& call = MakeCall(1).call;
  TakeWakeMessages();
  constexpr int kPosts = 20;
  for (int i = 0; i < kPosts; ++i) {
    std::thread([&] { osDeferLockPost(&lock, &call); }).join();
    osSleep(0);
  }
  EXPECT_EQ(ran.size(), static_cast<std::size_t>(kPosts));
  EXPECT_EQ(TakeWakeMessages(), 1);

  std::thread([&] { osDeferLockPost(&lock, &call); }).join();
  EXPECT_EQ(TakeWakeMessages(), 1);
  EXPECT_EQ(ran.size(), static_cast<std::size_t>(kPosts) + 1);
}

// However the main thread comes to run a call posted from another Windows
// thread, the call runs to its end before any cooperative thread gets the
// processor: a sleep inside it does not switch.
TEST_F(DeferLockTest, ACallThatSleepsRunsToItsEndBeforeOtherThreadsRun) {
  struct Sleeper {
    std::vector<std::string>* log;
    DeferredCall call;
  } sleeper{&log, {}};
  sleeper.call.callback = [](void* self) {
    auto& log = *static_cast<Sleeper*>(self)->log;
    log.push_back("call");
    osSleep(0);
    log.push_back("call done");
  };
  sleeper.call.userData = &sleeper;
  OsThread* other = Start([&] { log.push_back("other"); });
  std::thread([&] { osDeferLockPost(&lock, &sleeper.call); }).join();

  osSleep(0);
  ASSERT_EQ(osWaitForObject(other, -1), 0);
  EXPECT_THAT(log, ElementsAre("call", "call done", "other"));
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
