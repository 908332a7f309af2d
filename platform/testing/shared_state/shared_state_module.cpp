// A module the shared-state test loads twice, under two names. Built as the
// movie library and the component files will be: a shared object of its
// own that links the layer's shared object and nothing else. Each copy keeps
// its own statics; what it sees of the clock and the windows can only be the
// same as the other's if both reach the one layer.
#include <cstdint>

#include "platform/testing/clock.h"
#include "win/kernel.h"
#include "win/user.h"
#include "win/winmm.h"

#ifndef SHARED_STATE_CLASS
#error "SHARED_STATE_CLASS names this copy's window class"
#endif

namespace {

// What the layer told this copy while it was being loaded: a module's
// initializers may call the layer, the module loader included.
struct SeenAtLoad {
  SeenAtLoad() {
    if (GetModuleFileNameA(nullptr, programPath, sizeof programPath) == 0) programPath[0] = '\0';
    kernel = GetModuleHandleA("KERNEL32");
  }
  char programPath[1024];
  HMODULE kernel;
} gSeenAtLoad;

// What this copy's window procedure was last sent.
UINT gLastMessage = 0;
WPARAM gLastWParam = 0;

LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER) {
    gLastMessage = message;
    gLastWParam = wParam;
    return static_cast<LRESULT>(wParam) + 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

extern "C" {
#pragma GCC visibility push(default)

void SharedStateUseManualClock(std::uint32_t startMs) { platform::test_hooks::UseManualClock(startMs); }
void SharedStateAdvanceClock(std::uint32_t ms) { platform::test_hooks::AdvanceClock(ms); }
std::uint32_t SharedStateNow() { return timeGetTime(); }

// A hidden top-level window of this copy's own class and procedure.
HWND SharedStateMakeWindow(const char* title) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = RecordingProcedure;
  windowClass.lpszClassName = SHARED_STATE_CLASS;
  if (RegisterClassA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  return CreateWindowExA(0, SHARED_STATE_CLASS, title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

HWND SharedStateFindWindow(const char* title) { return FindWindowA(nullptr, title); }
LRESULT SharedStateSend(HWND window, UINT message, WPARAM wParam) { return SendMessageA(window, message, wParam, 0); }
const char* SharedStateProgramPathAtLoad() { return gSeenAtLoad.programPath; }
HMODULE SharedStateKernelAtLoad() { return gSeenAtLoad.kernel; }
UINT SharedStateLastMessage() { return gLastMessage; }
WPARAM SharedStateLastWParam() { return gLastWParam; }
BOOL SharedStateDestroy(HWND window) {
  const BOOL destroyed = DestroyWindow(window);
  UnregisterClassA(SHARED_STATE_CLASS, nullptr);
  return destroyed;
}

#pragma GCC visibility pop
}
