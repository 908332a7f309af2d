// Kernel objects: events, threads, handles and the last error.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/testing/clock.h"
#include "win/kernel.h"
#include "win/winmm.h"

namespace {

// The manual clock starts 0x100 ms before 2^32, so the timed tests run across the wrap. TearDown
// puts the real clock back for later tests.
class ManualClock : public ::testing::Test {
 protected:
  void SetUp() override { platform::test_hooks::UseManualClock(0xFFFFFF00u); }
  void TearDown() override { platform::test_hooks::UseRealClock(); }
};

TEST_F(ManualClock, WrapsRoundAtTwoToThe32) {
  EXPECT_EQ(timeGetTime(), 0xFFFFFF00u);
  platform::test_hooks::AdvanceClock(0x180);
  // 0xFFFFFF00 + 0x180 = 0x100000080, which wraps to 0x80.
  EXPECT_EQ(timeGetTime(), 0x80u);
}

TEST(Events, AutoResetIsConsumedByOneWaitManualResetIsNot) {
  HANDLE autoReset = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  HANDLE manualReset = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  ASSERT_NE(autoReset, nullptr);
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
  // The first wait reset the auto-reset event, so a zero timeout now ends at once.
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(manualReset, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manualReset, 0), WAIT_OBJECT_0);
  ResetEvent(manualReset);
  EXPECT_EQ(WaitForSingleObject(manualReset, 0), WAIT_TIMEOUT);
  CloseHandle(autoReset);
  CloseHandle(manualReset);
}

TEST_F(ManualClock, TimedWaitEndsOnlyWhenTheClockPassesTheDeadline) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  const DWORD start = timeGetTime();
  // 0xDEAD stands for "not finished yet": the loop below keeps moving the clock until the waiter
  // stores its real result.
  std::atomic<DWORD> result{0xDEAD};
  std::atomic<DWORD> endedAt{0};
  std::thread waiter([&] {
    result = WaitForSingleObject(event, 50);
    endedAt = timeGetTime();
  });
  // The clock moves only here, a millisecond at a time, until the wait ends.
  while (result.load() == 0xDEAD) {
    platform::test_hooks::AdvanceClock(1);
    std::this_thread::yield();
  }
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_TIMEOUT);
  // The difference is taken in DWORD arithmetic, so it stays right even if the clock had crossed
  // zero.
  EXPECT_GE(endedAt.load() - start, 50u);
  CloseHandle(event);
}

TEST(Events, SetFromAnotherThreadWakesTheWaiter) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // The setter may run before or after the wait begins; either way the wait returns signalled.
  std::thread setter([&] { SetEvent(event); });
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  setter.join();
  CloseHandle(event);
}

TEST(Handles, ClosedAndForeignHandlesFailWithoutTouchingAnything) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(CloseHandle(event));
  // The first close moved the slot's generation on, so the same key now fails.
  EXPECT_FALSE(CloseHandle(event));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  // A new object in the same slot does not answer to the old handle.
  HANDLE reused = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_NE(reused, event);
  EXPECT_FALSE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(reused, 0), WAIT_TIMEOUT);
  EXPECT_FALSE(SetEvent(nullptr));
  // A key wider than 32 bits is rejected by Decode before the table is touched.
  EXPECT_FALSE(SetEvent(reinterpret_cast<HANDLE>(0x123456789ull)));
  CloseHandle(reused);
}

DWORD ReturnParameter(LPVOID parameter) { return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(parameter)); }

TEST(Threads, SuspendedThreadRunsAfterResumeAndReportsItsExitCode) {
  DWORD id = 0;
  // CREATE_SUSPENDED sets the suspend count to 1, so the new thread blocks in WaitUntilResumed
  // before calling the routine.
  HANDLE thread = CreateThread(nullptr, 0, ReturnParameter, reinterpret_cast<LPVOID>(7), CREATE_SUSPENDED, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  // The exit code stays STILL_ACTIVE until Finish records the routine's return value.
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  // Resume returns the previous count, 1, and dropping it to 0 wakes the thread.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  CloseHandle(thread);
}

TEST(Threads, ThreadIdsAreStableAndDistinct) {
  const DWORD mine = GetCurrentThreadId();
  EXPECT_EQ(GetCurrentThreadId(), mine);
  DWORD other = 0;
  // A std::thread not started by CreateThread gets an id from the shared counter the first time it
  // asks.
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(other, mine);
  EXPECT_NE(other, 0u);
}

TEST(Threads, PriorityIsRecordedPerThread) {
  HANDLE self = GetCurrentThread();
  const int previous = GetThreadPriority(self);
  ASSERT_TRUE(SetThreadPriority(self, THREAD_PRIORITY_HIGHEST));
  EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_HIGHEST);
  // The thread priority is restored so later tests run at the priority they started with.
  SetThreadPriority(self, previous);
  EXPECT_EQ(GetThreadPriority(self), previous);
}

TEST(CriticalSections, AreRecursive) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  bool otherGotIt = true;
  // The other thread's try_lock fails while this thread holds the section, even though this thread
  // entered it twice.
  std::thread([&] { otherGotIt = TryEnterCriticalSection(&section) != 0; }).join();
  EXPECT_FALSE(otherGotIt);
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  std::thread([&] {
    otherGotIt = TryEnterCriticalSection(&section) != 0;
    if (otherGotIt) LeaveCriticalSection(&section);
  }).join();
  EXPECT_TRUE(otherGotIt);
  DeleteCriticalSection(&section);
}

TEST(Interlocked, ReturnTheDocumentedValues) {
  LONG value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 8), 9);  // no match: unchanged
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 9), 9);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(InterlockedExchangeAdd(&value, 4), 1);
  EXPECT_EQ(value, 5);
}

TEST(SystemFacts, ReportWindowsNt4) {
  const DWORD version = GetVersion();
  // Bits 0 to 7 hold the major version (4) and bits 8 to 15 the minor (0). A clear high bit marks
  // the NT family.
  EXPECT_EQ(version & 0xFF, 4u);
  EXPECT_EQ((version >> 8) & 0xFF, 0u);
  EXPECT_EQ(version & 0x80000000u, 0u);
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_GT(info.dwPageSize, 0u);
  EXPECT_GE(info.dwNumberOfProcessors, 1u);
  EXPECT_NE(info.dwProcessorType, PROCESSOR_INTEL_386);
}

TEST(Devices, TheEngineDriverIsAbsentAsOnASystemWithoutIt) {
  // Opening this device name must fail with ERROR_FILE_NOT_FOUND.
  HANDLE driver = CreateFileA("\\\\.\\VORLAK95.VXD", 0, 0, nullptr, 0, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  EXPECT_EQ(driver, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
