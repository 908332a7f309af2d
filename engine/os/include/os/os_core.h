// The OS manager: the first engine manager to start and the last to stop.
// It checks the platform and measures the processor, owns the hidden
// "VORLAK OS Manager" window and the main thread's message hook, runs idle
// tasks, and starts and stops the cooperative thread manager.
//
// Conventions every engine manager follows: calls return a 16-bit error
// code (0 = success) and keep it as the manager's last error; records are
// tagged and every call checks the tag of the handle it is given.
#pragma once

#include <cstdint>

#include "win/kernel.h"
#include "win/user.h"

using OsErr = std::uint16_t;

// Common to every manager: a client callback raised an exception, which the
// manager caught.
inline constexpr OsErr kErrCallbackRaised = 5;

inline constexpr OsErr kOsErrNoMainWindow = 10001;
inline constexpr OsErr kOsErrStartupFailed = 10002;
inline constexpr OsErr kOsErrNotIdleTask = 10051;

// The thread manager's version, answered by the hidden window to WM_USER.
inline constexpr std::uint32_t kThreadManagerVersion = 0x0700;
inline constexpr char kOsWindowClassName[] = "VORLAK OS Manager";
// Timer id of the hidden window's idle-task timer.
inline constexpr UINT_PTR kIdleTimerId = 0x5449;

enum OsVendor : std::uint32_t { kVendorUnknown = 0, kVendorIntel = 1, kVendorCyrix = 2 };

// Filled by osInit and read-only afterwards; other managers and the game
// read its fields directly.
struct OsSystemInfo {
  std::uint16_t processorFamily;  // 3 for a 386, 4 without CPUID, else CPUID family
  std::uint16_t clockMHz;         // measured clock, 0 when not measured
  std::uint8_t fpuPresent;
  std::uint16_t mmxPresent;
  std::uint32_t vendor;           // OsVendor
  std::uint16_t windowsVersion;   // BCD: 0x0400 for 4.0, 0x0410 for 4.10
  std::uint16_t ntFlag;
  std::uint16_t debugWindows;
  SYSTEM_INFO systemInfo;
  std::uint16_t debuggerPresent;
  HINSTANCE instance;
  std::uint32_t mainThreadId;
  HWND hiddenWindow;
  HMODULE mmxLibrary;
};

extern OsSystemInfo gOsSystemInfo;

OsErr osInit(HINSTANCE instance);
OsErr osTerm();
OsErr osGetError();

std::uint32_t osGetTime();

// Activation: the hook is called as hook(old state, new state) when the
// application's active state changes.
using OsActivateHook = void (*)(std::uint16_t oldState, std::uint16_t newState);
OsErr osSetActive(int flag);
std::uint16_t osIsActive();
OsActivateHook osSetActivateHook(OsActivateHook hook);

HWND osGetMainWindow();
void osSetMainWindow(HWND window);
HINSTANCE osGetInstance();
// The answer of the "VORLAK OS Manager" window owned by that Windows thread to
// WM_USER, or 0 when the thread has none.
std::uint32_t osGetThreadManagerVersion(DWORD threadId);

// The fatal-error prompt; returns the code when the user declines to end.
std::int16_t osDebugger(std::int16_t code);
// printf-style; the text goes to the debugger output. Returns its length.
int osDebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

void* osMapPointer(void* pointer);
OsErr osUnmapPointer(void* pointer);
OsErr osLockPages(void* address, std::uint32_t length);
OsErr osUnlockPages(void* address, std::uint32_t length);

// Locked operations; the only calls of the OS manager other Windows threads may make.
std::int32_t osAtomicIncrement(std::int32_t* counter);
std::int32_t osAtomicDecrement(std::int32_t* counter);
std::int32_t osAtomicExchange(std::int32_t* counter, std::int32_t value);

// Idle tasks run from the main thread's message hook. Interval -1: due on
// every pass; 0: never due by time (forced passes only); n: every n ms.
struct IdleTask;
using IdleTaskProc = void (*)(IdleTask* task, void* userData);
IdleTask* osInstallIdleTask(IdleTaskProc callback, void* userData, std::int32_t intervalMs);
OsErr osRemoveIdleTask(IdleTask* task);
OsErr osSetIdleTaskInterval(IdleTask* task, std::int32_t intervalMs);
void osRunIdleTasks(std::uint32_t nowMs, int force);
