// State of the OS manager shared by its source files.
#pragma once

#include <cstdint>
#include <optional>

#include "os/os_core.h"

namespace vorlak::os {

struct OsState {
  OsErr lastError = 0;
  bool initialised = false;
  std::uint16_t active = 0;
  OsActivateHook activateHook = nullptr;
  HWND mainWindow = nullptr;
  HHOOK messageHook = nullptr;
  HANDLE driver = nullptr;
  std::uint16_t driverVersion = 0;
  bool terminating = false;  // set once the user chose to end at osDebugger
};

OsState& State();

inline OsErr SetError(OsErr error) {
  State().lastError = error;
  return error;
}

// Idle-task bookkeeping used by start-up, shutdown and the message hook.
bool IdleTasksDue(std::uint32_t nowMs);
// How long until the first scheduled idle task other than `except` is due:
// 0 when one is; none when no such task is scheduled.
std::optional<std::uint32_t> TimeToNextIdleTask(std::uint32_t nowMs, const IdleTask* except = nullptr);
// Arms the hidden window's idle timer for the next work of the main
// thread's yield (a cooperative thread or an idle task due), so that a
// modal loop's wait ends then and the timer wakes nothing before.
void RearmIdleTimer(std::uint32_t nowMs);
bool AnyIdleTasks();
void RemoveAllIdleTasks();

// Fills the processor, Windows and debugger fields of gOsSystemInfo.
// Returns false for a Windows version below 4.0.
bool ProbeSystem();

}  // namespace vorlak::os
