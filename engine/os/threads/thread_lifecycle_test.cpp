#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "os/threads/threads_test_support.h"
#include "os/threads/thread_stack.h"
#include "platform/testing/clock.h"

namespace vorlak::threads::test_support {
namespace {

using ::testing::ElementsAre;

using ThreadLifecycleTest = ThreadsTest;

TEST_F(ThreadLifecycleTest, BadHandlesAreRefusedWithoutBeingRead) {
  OsEvent* deletedEvent = osCreateEvent(0);
  ASSERT_EQ(osDeleteObject(deletedEvent), 0);
  OsMutex* mutex = osCreateMutex(1);
  OsEvent* event = osCreateEvent(0);
  int notAnObject = 0;

  struct Case {
    const char* what;
    void* handle;
  };
  const Case cases[] = {
      {"null", nullptr},
      {"deleted", deletedEvent},
      {"not an object", &notAnObject},
      {"a mutex for a thread or event", mutex},
      {"an event for a thread or mutex", event},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* asThread = static_cast<OsThread*>(c.handle);
    EXPECT_EQ(osResumeThread(asThread), kThreadErrBadObject);
    EXPECT_EQ(osSuspendThread(asThread), kThreadErrBadObject);
    EXPECT_EQ(osSetThreadPriority(asThread, 2), kThreadErrBadObject);
    EXPECT_EQ(osSwitchToThread(asThread), kThreadErrBadObject);
    if (c.handle != event) {
      EXPECT_EQ(osSetEvent(static_cast<OsEvent*>(c.handle)), kThreadErrBadObject);
      EXPECT_EQ(osResetEvent(static_cast<OsEvent*>(c.handle)), kThreadErrBadObject);
    }
    if (c.handle != mutex) {
      EXPECT_EQ(osReleaseMutex(static_cast<OsMutex*>(c.handle)), kThreadErrBadObject);
    }
    if (c.handle != mutex && c.handle != event) {
      EXPECT_EQ(osWaitForObject(c.handle, -1), kThreadErrBadObject);
      EXPECT_EQ(osDeleteObject(c.handle), kThreadErrBadObject);
      EXPECT_EQ(osSetObjectName(c.handle, "x"), kThreadErrBadObject);
    }
  }
  // Nothing changed: the mutex is still free and the event still reset.
  EXPECT_EQ(osWaitForObject(mutex, 0), 0);
  EXPECT_EQ(osWaitForObject(event, 0), kThreadErrTimedOut);
}

// A handle is a key in the manager's table, not the object's address: once
// the object is deleted its handle stays refused after a new object of the
// kind took its slot (or, as an address could, its memory), and calls made
// with it leave the new object alone.
TEST_F(ThreadLifecycleTest, ADeletedObjectsHandleStaysRefusedAfterANewOneTookItsPlace) {
  struct Kind {
    const char* what;
    void* (*make)();
    // A call only this kind takes, made with the stale handle.
    OsErr (*use)(void* handle);
    // A new object's answer to a wait without time: a suspended thread has
    // not ended, a new mutex is free, a new event is reset.
    OsErr freshWait;
  };
  const Kind kinds[] = {
      {"thread", [] { return static_cast<void*>(osCreateThread([](void*) {}, nullptr, 0, 1)); },
       [](void* handle) { return osResumeThread(static_cast<OsThread*>(handle)); }, kThreadErrTimedOut},
      {"mutex", [] { return static_cast<void*>(osCreateMutex(1)); },
       [](void* handle) { return osReleaseMutex(static_cast<OsMutex*>(handle)); }, 0},
      {"event", [] { return static_cast<void*>(osCreateEvent(0)); },
       [](void* handle) { return osSetEvent(static_cast<OsEvent*>(handle)); }, kThreadErrTimedOut},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    void* stale = kind.make();
    ASSERT_NE(stale, nullptr);
    ASSERT_EQ(osDeleteObject(stale), 0);
    void* fresh = kind.make();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, stale);
    EXPECT_EQ(kind.use(stale), kThreadErrBadObject);
    EXPECT_EQ(osSetObjectName(stale, "stale"), kThreadErrBadObject);
    EXPECT_EQ(osWaitForObject(stale, 0), kThreadErrBadObject);
    EXPECT_EQ(osDeleteObject(stale), kThreadErrBadObject);
    EXPECT_EQ(osWaitForObject(fresh, 0), kind.freshWait) << "the new one is as it was made";
    EXPECT_EQ(osDeleteObject(fresh), 0);
  }
}

TEST_F(ThreadLifecycleTest, ThreadDeletingItselfIsFreedFromTheNextThread) {
  OsErr joined = 1;
  OsThread* self = nullptr;
  OsThread* joiner = Start([&] { joined = osWaitForObject(self, -1); });
  self = Start([&] {
    log.push_back("deleting");
    osDeleteObject(osGetCurrentThread());
    log.push_back("after delete");  // never reached
  });
  ASSERT_EQ(osWaitForObject(joiner, -1), 0);
  EXPECT_EQ(joined, 0);
  EXPECT_THAT(log, ElementsAre("deleting"));
  EXPECT_EQ(osWaitForObject(self, 0), kThreadErrBadObject);
}

TEST_F(ThreadLifecycleTest, DeletingTheRunningThreadNeedsAnotherRunnableOne) {
  OsErr lastRunnable = 0;
  OsThread* thread = Start([&] {
    ASSERT_EQ(osSuspendThread(osGetMainThread()), 0);
    lastRunnable = osDeleteObject(osGetCurrentThread());
    ASSERT_EQ(osResumeThread(osGetMainThread()), 0);
  });
  ASSERT_EQ(osWaitForObject(thread, -1), 0);
  EXPECT_EQ(lastRunnable, kThreadErrLastRunnable);
}

TEST_F(ThreadLifecycleTest, DeletingASleepingThreadFreesItAndGivesUpItsMutex) {
  OsMutex* mutex = osCreateMutex(1);
  OsThread* sleeper = Start([&] {
    osWaitForObject(mutex, -1);
    osSleep(1000);
    log.push_back("woke");
  });
  osSleep(0);
  EXPECT_EQ(osWaitForObject(mutex, 0), kThreadErrTimedOut);
  ASSERT_EQ(osDeleteObject(sleeper), 0);
  EXPECT_EQ(osWaitForObject(mutex, 0), 0);
  platform::test_hooks::AdvanceClock(2000);
  osSleep(0);
  EXPECT_TRUE(log.empty());
}

// Nested calls, each with a buffer of its own (which the address
// sanitizer fences with poisoned bytes while the call lasts), sleeping at
// the deepest.
void SleepDeep(int depth, std::int32_t sleepMs) {
  volatile char buffer[512];
  buffer[0] = static_cast<char>(depth);
  if (depth > 0) {
    SleepDeep(depth - 1, sleepMs);
  } else {
    osSleep(sleepMs);
  }
  buffer[sizeof(buffer) - 1] = buffer[0];
}

// The stack of a thread deleted in the middle of its calls is kept for the
// next thread, which runs through the same depth on it.
TEST_F(ThreadLifecycleTest, AThreadDeletedMidCallLeavesItsStackCleanForTheNext) {
  OsThread* sleeper = Start([] { SleepDeep(100, 1000); });
  osSleep(0);
  ASSERT_EQ(osDeleteObject(sleeper), 0);
  OsThread* next = Start([&] {
    SleepDeep(100, 0);
    log.push_back("ran");
  });
  ASSERT_EQ(osWaitForObject(next, -1), 0);
  EXPECT_THAT(log, ElementsAre("ran"));
}

TEST_F(ThreadLifecycleTest, ThrowingEntryEndsItsThreadQuietly) {
  OsErr joined = 1;
  OsThread* thrower = Start([&] {
    log.push_back("throwing");
    throw std::runtime_error("escapes the entry");
  });
  OsThread* joiner = Start([&] {
    joined = osWaitForObject(thrower, -1);
    log.push_back("joined");
  });
  ASSERT_EQ(osWaitForObject(joiner, -1), 0);
  EXPECT_EQ(joined, 0);
  EXPECT_THAT(log, ElementsAre("throwing", "joined"));
}

// Each thread's exceptions in flight are its own: one thread switching away
// inside its handler must not hand its exception to another thread's.
TEST_F(ThreadLifecycleTest, ExceptionsBeingHandledStayWithTheirThread) {
  std::string rethrown;
  OsThread* first = Start([&] {
    try {
      throw std::runtime_error("first");
    } catch (const std::exception&) {
      osSleep(0);  // second throws and catches meanwhile
    }
  });
  OsThread* second = Start([&] {
    try {
      try {
        throw std::runtime_error("second");
      } catch (const std::exception&) {
        osSleep(0);  // first leaves its handler meanwhile
        throw;
      }
    } catch (const std::exception& again) {
      rethrown = again.what();
    }
  });
  ASSERT_EQ(osWaitForObject(first, -1), 0);
  ASSERT_EQ(osWaitForObject(second, -1), 0);
  EXPECT_EQ(rethrown, "second");
  EXPECT_EQ(std::uncaught_exceptions(), 0);
}

TEST_F(ThreadLifecycleTest, StacksAreAtLeastTheMinimumAndHugeOnesAreRefused) {
  OsThread* tiny = Start([&] {
    // Uses far more than the 5,000 bytes asked for.
    volatile char frame[200 * 1024];
    frame[0] = 1;
    frame[sizeof(frame) - 1] = 1;
    log.push_back("ran");
  },
                         1, 5000);
  ASSERT_EQ(osWaitForObject(tiny, -1), 0);
  EXPECT_THAT(log, ElementsAre("ran"));

  EXPECT_EQ(osCreateThread([](void*) {}, nullptr, 0xFFFFFFFFu, 1), nullptr);
  EXPECT_EQ(osGetThreadError(), kThreadErrNoStack);
}

TEST_F(ThreadLifecycleTest, ThreadWithoutEntryEndsAtOnce) {
  OsThread* empty = osCreateThread(nullptr, nullptr, 0, 1);
  ASSERT_NE(empty, nullptr);
  ASSERT_EQ(osResumeThread(empty), 0);
  EXPECT_EQ(osWaitForObject(empty, -1), 0);
}

TEST_F(ThreadLifecycleTest, NamesAreKept) {
  OsEvent* event = osCreateEvent(0);
  EXPECT_EQ(osSetObjectName(event, "refill"), 0);
  EXPECT_EQ(osSetObjectName(event, nullptr), 0);
  EXPECT_EQ(osDeleteObject(event), 0);
}

TEST(ThreadStackTest, UsableSizeIsTheRequestRoundedUpAndAtLeastTheMinimum) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const struct {
    std::uint64_t requested;
    std::size_t expected;
  } cases[] = {
      {0, ThreadStack::kMinimumBytes},
      {5000, ThreadStack::kMinimumBytes},
      {65535, ThreadStack::kMinimumBytes},
      {ThreadStack::kMinimumBytes + 1, ThreadStack::kMinimumBytes + page},
      {1024 * 1024, 1024 * 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested);
    auto stack = ThreadStack::Create(c.requested);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->Size(), c.expected);
    EXPECT_EQ(static_cast<char*>(stack->Guard()) + page, stack->Bottom());
  }
  EXPECT_EQ(ThreadStack::Create(ThreadStack::kMaximumBytes + 1), nullptr);
  EXPECT_EQ(ThreadStack::Create(~std::uint64_t{0}), nullptr);
}

// A stack let go keeps what its thread left in it while it waits for the
// next; a fresh mapping reads 0.
bool Marked(const ThreadStack& stack) { return *static_cast<const volatile char*>(stack.Bottom()) != 0; }
void Mark(ThreadStack& stack) { *static_cast<volatile char*>(stack.Bottom()) = 1; }

TEST(ThreadStackTest, AFewStacksOfTheLeastSizeLetGoAreKeptForTheNext) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Whatever earlier cases on this thread left is taken first.
  std::vector<std::unique_ptr<ThreadStack>> taken;
  for (std::size_t i = 0; i < ThreadStack::kMostKept; ++i) taken.push_back(ThreadStack::Create(0));

  // One more than are kept, each marked, then let go.
  std::vector<std::unique_ptr<ThreadStack>> used;
  for (std::size_t i = 0; i <= ThreadStack::kMostKept; ++i) {
    used.push_back(ThreadStack::Create(0));
    ASSERT_NE(used.back(), nullptr);
    Mark(*used.back());
  }
  used.clear();

  // A larger stack is mapped anew, not made of a kept one.
  const auto larger = ThreadStack::Create(ThreadStack::kMinimumBytes + 1);
  ASSERT_NE(larger, nullptr);
  EXPECT_EQ(larger->Size(), ThreadStack::kMinimumBytes + page);
  EXPECT_FALSE(Marked(*larger));

  std::size_t kept = 0;
  for (std::size_t i = 0; i <= ThreadStack::kMostKept; ++i) {
    used.push_back(ThreadStack::Create(5000));
    ASSERT_NE(used.back(), nullptr);
    EXPECT_EQ(used.back()->Size(), ThreadStack::kMinimumBytes);
    EXPECT_EQ(static_cast<char*>(used.back()->Guard()) + page, used.back()->Bottom());
    if (Marked(*used.back())) ++kept;
  }
  EXPECT_EQ(kept, ThreadStack::kMostKept);
}

TEST(ThreadStackDeathTest, WritingJustBelowTheStackFaults) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A stack as made, and the same let go and taken again.
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "taken again" : "as made");
    auto stack = ThreadStack::Create(5000);
    if (kept) {
      stack.reset();
      stack = ThreadStack::Create(5000);
    }
    ASSERT_NE(stack, nullptr);
    auto* bottom = static_cast<volatile char*>(stack->Bottom());
    bottom[0] = 1;  // the lowest usable byte is fine
    EXPECT_DEATH(bottom[-1] = 1, "");
  }
}

}  // namespace
}  // namespace vorlak::threads::test_support
