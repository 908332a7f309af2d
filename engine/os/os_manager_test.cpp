// Start-up and shutdown of the OS manager, its hidden window, activation
// and the debugging aids.
#include <cstring>
#include <string>

#include "os/os_test_support.h"
#include "platform/testing/desktop.h"
#include "platform/testing/system.h"

namespace {

using vorlak::test_support::OsManagerTest;

// Same class and title as osInit uses to create the hidden window.
HWND FindOsWindow() { return FindWindowA(kOsWindowClassName, kOsWindowClassName); }

// The fixture has started the manager on a manual clock. The test system reports Windows 4.0 NT,
// so no driver is opened.
TEST_F(OsManagerTest, StartsTheHiddenWindowAndAnswersTheVersionQuery) {
  EXPECT_EQ(osGetError(), 0);
  HWND window = gOsSystemInfo.hiddenWindow;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(FindOsWindow(), window);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(gOsSystemInfo.mainThreadId, GetCurrentThreadId());
  EXPECT_EQ(osGetThreadManagerVersion(GetCurrentThreadId()), kThreadManagerVersion);
  EXPECT_EQ(osIsActive(), 1);
  EXPECT_EQ(gOsSystemInfo.windowsVersion, 0x0400);
  EXPECT_EQ(gOsSystemInfo.ntFlag, 1);
  EXPECT_EQ(osGetInstance(), GetModuleHandleA(nullptr));
}

// Created suspended, so the thread exists but has no windows. It is then resumed and joined, so
// its handle can be closed.
TEST_F(OsManagerTest, AThreadWithoutTheHiddenWindowHasNoThreadManager) {
  DWORD otherThread = 0;
  HANDLE thread = CreateThread(
      nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, CREATE_SUSPENDED, &otherThread);
  EXPECT_EQ(osGetThreadManagerVersion(otherThread), 0u);
  ResumeThread(thread);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

// The fixture's TearDown afterwards stops the manager restarted here.
TEST_F(OsManagerTest, StopRemovesEverythingStartMade) {
  ASSERT_EQ(osTerm(), 0);
  EXPECT_EQ(FindOsWindow(), nullptr);
  EXPECT_EQ(osGetThreadManagerVersion(GetCurrentThreadId()), 0u);
  EXPECT_EQ(osTerm(), 0);  // a second stop does nothing
  // ...and it starts again.
  ASSERT_EQ(osInit(GetModuleHandleA(nullptr)), 0);
  EXPECT_NE(FindOsWindow(), nullptr);
}

// GetVersion words: low byte major, next byte minor. 0x5F03 is 3 and 95, which become 0x0395 in
// BCD, below 0x0400. Each start fails in the probe, before anything exists.
TEST(OsManagerStart, WindowsOlderThan4FailsAndLeavesNothingBehind) {
  for (DWORD version : {0x00000003u /* 3.0 */, 0x80003303u /* 3.51 */, 0x00005F03u /* 3.95 */}) {
    SCOPED_TRACE(version);
    platform::test_hooks::SetReportedVersion(version);
    EXPECT_EQ(osInit(GetModuleHandleA(nullptr)), kOsErrStartupFailed);
    EXPECT_EQ(osGetError(), kOsErrStartupFailed);
    EXPECT_EQ(FindOsWindow(), nullptr);
    EXPECT_EQ(osTerm(), 0);
  }
  platform::test_hooks::SetReportedVersion(0);
}

// A client may set its activation hook before the manager starts: start-up
// tells it the application became active, and a hook that raises makes
// start-up fail with 5 and undo everything.
TEST(OsManagerStart, KeepsAnActivationHookSetBeforeIt) {
  // Static, because a captureless lambda is needed to convert to the hook's function pointer.
  static int calls = 0;
  calls = 0;
  osSetActivateHook([](std::uint16_t oldState, std::uint16_t newState) {
    if (oldState == 0 && newState == 1) ++calls;
  });
  ASSERT_EQ(osInit(GetModuleHandleA(nullptr)), 0);
  EXPECT_EQ(calls, 1);
  osTerm();

  // The hook raises during start-up's activation. osInit then runs osTerm, which removes the
  // window, and returns kErrCallbackRaised.
  osSetActivateHook([](std::uint16_t, std::uint16_t) { throw 1; });
  EXPECT_EQ(osInit(GetModuleHandleA(nullptr)), kErrCallbackRaised);
  EXPECT_EQ(osGetError(), kErrCallbackRaised);
  EXPECT_EQ(FindOsWindow(), nullptr);
  osSetActivateHook(nullptr);
  EXPECT_EQ(osTerm(), 0);
}

// Started twice without a stop, the manager keeps one hidden window and
// hook, and one stop removes them.
TEST(OsManagerStart, StartingAgainWithoutStoppingLeaksNothing) {
  // Not a fixture test, so the manager is started here.
  ASSERT_EQ(osInit(GetModuleHandleA(nullptr)), 0);
  HWND first = gOsSystemInfo.hiddenWindow;
  ASSERT_EQ(osInit(GetModuleHandleA(nullptr)), 0);
  EXPECT_EQ(gOsSystemInfo.hiddenWindow, first);
  ASSERT_EQ(osTerm(), 0);
  EXPECT_EQ(FindOsWindow(), nullptr);
  EXPECT_FALSE(IsWindow(first));
}

// Nothing is started, so the install fails with null and kOsErrStartupFailed. Advancing the clock
// shows that no WM_TIMER was posted.
TEST(OsManagerStart, IdleTasksNeedTheManagerAndLeaveNoTimerBehind) {
  platform::test_hooks::UseManualClock(1000);
  int runs = 0;
  EXPECT_EQ(osInstallIdleTask([](IdleTask*, void* runs) { ++*static_cast<int*>(runs); }, &runs, -1), nullptr);
  EXPECT_EQ(osGetError(), kOsErrStartupFailed);
  platform::test_hooks::AdvanceClock(100);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  platform::test_hooks::UseRealClock();
}

// 0x80000A04: major 4, minor 10 gives BCD 0x0410; the high bit set gives ntFlag 0. Lock and unlock
// return 0 whether or not the driver opens.
TEST(OsManagerStart, Windows95TakesTheNoDriverPathAndVersionIsBinaryCodedDecimal) {
  platform::test_hooks::SetReportedVersion(0x80000A04u);  // 4.10, not NT
  ASSERT_EQ(osInit(GetModuleHandleA(nullptr)), 0);
  EXPECT_EQ(gOsSystemInfo.windowsVersion, 0x0410);
  EXPECT_EQ(gOsSystemInfo.ntFlag, 0);
  osTerm();
  platform::test_hooks::SetReportedVersion(0x80000004u);  // 4.00, not NT: the driver is tried, and absent
  ASSERT_EQ(osInit(GetModuleHandleA(nullptr)), 0);
  int page[4];
  EXPECT_EQ(osLockPages(page, sizeof page), 0);
  EXPECT_EQ(osUnlockPages(page, sizeof page), 0);
  osTerm();
  platform::test_hooks::SetReportedVersion(0);
}

// Static members, so plain function pointers can record calls. 99 is a start value, since real
// states are only 0 or 1.
struct HookRecord {
  static inline int calls = 0;
  static inline std::uint16_t lastOld = 99, lastNew = 99;
  static void Hook(std::uint16_t oldState, std::uint16_t newState) {
    ++calls;
    lastOld = oldState;
    lastNew = newState;
  }
  static void Throwing(std::uint16_t, std::uint16_t) { throw 1; }
};

// WM_ACTIVATEAPP with wParam 0 goes through HiddenWindowProc, so the hook hears (1, 0). When the
// throwing hook raises, the state has still moved to 0.
TEST_F(OsManagerTest, ActivationFollowsTheHiddenWindowAndCallsTheHookOnChangesOnly) {
  HookRecord::calls = 0;
  OsActivateHook previous = osSetActivateHook(HookRecord::Hook);
  SendMessageA(gOsSystemInfo.hiddenWindow, WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(osIsActive(), 0);
  EXPECT_EQ(HookRecord::calls, 1);
  EXPECT_EQ(HookRecord::lastOld, 1);
  EXPECT_EQ(HookRecord::lastNew, 0);
  EXPECT_EQ(osSetActive(0), 0);
  EXPECT_EQ(HookRecord::calls, 1);
  EXPECT_EQ(osSetActive(5), 0);  // any non-zero flag is 1
  EXPECT_EQ(HookRecord::lastNew, 1);
  EXPECT_EQ(osSetActivateHook(HookRecord::Throwing), HookRecord::Hook);
  EXPECT_EQ(osSetActive(0), kErrCallbackRaised);
  EXPECT_EQ(osIsActive(), 0);
  osSetActivateHook(previous);
}

// The fixture's TearDown then stops a manager already stopped, which does nothing.
TEST_F(OsManagerTest, ShutdownTellsTheHookTheApplicationWentInactive) {
  HookRecord::calls = 0;
  osSetActivateHook(HookRecord::Hook);
  osTerm();
  EXPECT_EQ(HookRecord::calls, 1);
  EXPECT_EQ(HookRecord::lastNew, 0);
  osSetActivateHook(nullptr);
}

// osInit's reset left no main window. The hidden window serves only as a valid handle, and WM_USER
// + 1 returns whichever handle is set.
TEST_F(OsManagerTest, MainWindowIsAnErrorUntilSetAndTheHiddenWindowAnswersIt) {
  EXPECT_EQ(osGetMainWindow(), nullptr);
  EXPECT_EQ(osGetError(), kOsErrNoMainWindow);
  HWND fake = gOsSystemInfo.hiddenWindow;
  osSetMainWindow(fake);
  EXPECT_EQ(osGetMainWindow(), fake);
  EXPECT_EQ(osGetError(), 0);
  EXPECT_EQ(SendMessageA(gOsSystemInfo.hiddenWindow, WM_USER + 1, 0, 0), reinterpret_cast<LRESULT>(fake));
  osSetMainWindow(nullptr);
}

// Expects output cut to 1023 characters, with the return value equal to the count printed.
TEST_F(OsManagerTest, DebugPrintCutsLongTextsAtItsBuffer) {
  const std::string longText(5000, 'x');
  ::testing::internal::CaptureStderr();
  const int length = osDebugPrint("%s", longText.c_str());
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(length, 1023);
  EXPECT_EQ(printed.size(), 1023u);
  EXPECT_EQ(osDebugPrint("%s", ""), 0);
  EXPECT_EQ(osDebugPrint("code %d", 42), 7);
}

// Skipped under a debugger. Answering No returns the code, and the text pads it to five digits.
// The enable/disable pair afterwards shows switching was left enabled with no extra disable
// pending.
TEST_F(OsManagerTest, DebuggerPromptReturnsTheCodeWhenTheUserDeclines) {
  if (gOsSystemInfo.debuggerPresent) GTEST_SKIP() << "a debugger would take the break";
  platform::test_hooks::ClearMessageBoxesShown();
  platform::test_hooks::SetMessageBoxAnswer(IDNO);
  EXPECT_EQ(osDebugger(42), 42);
  ASSERT_EQ(platform::test_hooks::MessageBoxesShown().size(), 1u);
  const auto& box = platform::test_hooks::MessageBoxesShown()[0];
  EXPECT_EQ(box.text, "osDebugger (00042)!\n\nTerminate application?");
  EXPECT_EQ(box.caption, "vorlak_tests");
  EXPECT_EQ(box.type, static_cast<unsigned>(MB_ICONERROR | MB_YESNO));
  // Switching is enabled again afterwards.
  EXPECT_EQ(osDisableThreadSwitching(), 0);
  EXPECT_EQ(osEnableThreadSwitching(), 0);
  EXPECT_EQ(osEnableThreadSwitching(), kThreadErrCount);
  platform::test_hooks::SetMessageBoxAnswer(0);
}

// Whichever cooperative thread asks, "Yes" ends the program with code 1:
// stopping the threads must not leave it running on the main thread.
TEST_F(OsManagerTest, DebuggerPromptEndsTheProgramWhenTheUserAgrees) {
  if (gOsSystemInfo.debuggerPresent) GTEST_SKIP() << "a debugger would take the break";
  platform::test_hooks::SetMessageBoxAnswer(IDYES);
  // Each EXPECT_EXIT runs in a child process. The second asks from a cooperative thread, and the
  // two osSleep(0) calls yield so that thread gets to run.
  EXPECT_EXIT(osDebugger(7), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(
      {
        OsThread* asking = osCreateThread([](void*) { osDebugger(7); }, nullptr, 0, 1);
        osResumeThread(asking);
        osSleep(0);
        osSleep(0);
      },
      ::testing::ExitedWithCode(1), "");
  platform::test_hooks::SetMessageBoxAnswer(0);
}

// Starts one below INT32_MAX, so the increment reaches the maximum without wrapping.
TEST(OsAtomics, ReturnTheValueAfterwardsOrTheOldValue) {
  std::int32_t counter = 0x7FFFFFFE;
  EXPECT_EQ(osAtomicIncrement(&counter), 0x7FFFFFFF);
  EXPECT_EQ(osAtomicDecrement(&counter), 0x7FFFFFFE);
  EXPECT_EQ(osAtomicExchange(&counter, -3), 0x7FFFFFFE);
  EXPECT_EQ(counter, -3);
  int value = 0;
  EXPECT_EQ(osMapPointer(&value), &value);
  EXPECT_EQ(osUnmapPointer(&value), 0);
}

}  // namespace
