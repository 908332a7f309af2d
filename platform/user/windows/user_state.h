// The window manager's shared state: window classes, windows, per-thread
// message queues and hooks, all guarded by one mutex.
//
// Rule for every caller: never call a window procedure, a hook, a timer
// procedure or the desktop while holding the mutex; look up what is needed,
// unlock, then call. Records may be gone after any such call, so they are
// found again by handle instead of being kept by pointer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/lock_order.h"
#include "platform/handle_table.h"
#include "win/user.h"

namespace platform::user {

struct WindowClass {
  std::string name;
  HINSTANCE instance = nullptr;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC procedure = nullptr;
  HBRUSH background = nullptr;  // what WM_ERASEBKGND paints by default
  HCURSOR cursor = nullptr;     // what WM_SETCURSOR shows by default
  int windowExtraBytes = 0;     // the bytes each window keeps for its program
  int windowCount = 0;
};

struct Window {
  std::shared_ptr<WindowClass> windowClass;
  WNDPROC procedure = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  HWND parent = nullptr;  // for WS_CHILD windows
  HWND owner = nullptr;   // for top-level windows made with a parent
  DWORD threadId = 0;
  RECT rect{};  // relative to the parent's client area for children, screen otherwise
  LONG_PTR userData = 0;
  std::vector<std::uint8_t> extraBytes;  // read and written by offset (index >= 0)
  HINSTANCE instance = nullptr;
  HMENU menu = nullptr;
  std::uint64_t creationOrder = 0;
  bool destroying = false;
};

// A posted or input message waiting in a queue. Input messages carry the
// lock keys' toggle state at the time of the key press (VK_CAPITAL, VK_NUMLOCK,
// VK_SCROLL bits 0..2), so the thread's key state can follow it; -1 elsewhere.
struct QueuedMessage {
  MSG msg;
  int lockToggles = -1;
  bool fromDesktop = false;  // input the desktop reported, not a posted message
};

// A message sent to a window of another thread; the sender waits for done.
struct SentMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD senderThreadId;
  LRESULT result = 0;
  bool done = false;
};

struct Timer {
  HWND window;  // null for a thread timer
  UINT_PTR id;
  UINT elapse;
  TIMERPROC procedure;
  std::uint32_t due;
};

struct ThreadQueue {
  explicit ThreadQueue(DWORD id) : threadId(id) {}

  DWORD threadId;
  ConditionVariable wake;
  std::deque<QueuedMessage> posted;
  std::deque<std::shared_ptr<SentMessage>> sentToThread;
  // Set by anything arriving, cleared when the thread looks at its queue:
  // WaitMessage waits for it.
  bool somethingNew = false;
  // When the thread last looked at its queue: timers due by then are not new.
  std::uint32_t lastLookMs = 0;
  // Set while the thread sleeps in the desktop's wait rather than on `wake`:
  // what arrives for it then ends that wait too.
  bool waitingOnDesktop = false;
  bool quitPosted = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  HWND focus = nullptr;
  HWND active = nullptr;
  // The window that had the focus when the active window was deactivated:
  // the activation that brings the window back gives it the focus again.
  HWND focusWhenInactive = nullptr;
  HWND capture = nullptr;  // gets the thread's mouse messages (SetCapture)
};

struct Hook {
  DWORD threadId;
  int type;  // WH_GETMESSAGE or WH_CALLWNDPROC: each type is its own chain
  HOOKPROC procedure;
  std::uint64_t order;  // larger is newer
};

struct UserState {
  RankedMutex mutex{LockRank::kWindowManager};
  HandleTable<Window> windows;
  std::vector<std::shared_ptr<WindowClass>> classes;
  std::unordered_map<DWORD, std::unique_ptr<ThreadQueue>> queues;
  HandleTable<Hook> hooks;
  std::uint64_t nextOrder = 1;
  HWND foreground = nullptr;
  bool applicationActive = false;
  // The desktop's focus went to another program's window and has not come
  // back to one of this program's.
  bool desktopFocusElsewhere = false;
  // Counts changes to which windows exist, where they lie and which are
  // shown or clip their children; what was worked out from them is stale
  // once it moves.
  // Changed under the mutex; read without it by whoever only compares it.
  std::atomic<std::uint64_t> layoutGeneration{1};
};

UserState& State();

inline HWND ToHwnd(std::uint64_t key) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(key)); }
inline std::uint64_t KeyOf(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }
inline HHOOK ToHhook(std::uint64_t key) { return reinterpret_cast<HHOOK>(static_cast<std::uintptr_t>(key)); }
inline std::uint64_t KeyOf(HHOOK hook) { return reinterpret_cast<std::uintptr_t>(hook); }

// The calling thread's queue when it has been made (it stays until the
// thread ends), else null; needs no lock.
ThreadQueue* CurrentQueueIfMade();
// Readies the calling thread's per-thread record of its queue. Its first use
// registers the record's end with the C++ runtime, which takes the module
// loader's lock: a thread that may make its queue under State().mutex calls
// this first, so that it never waits for the loader while holding the
// mutex (a module unloading holds the loader and may want the mutex). No lock.
void PrepareCurrentQueueOwner();

// ---- With State().mutex held -------------------------------------------
Window* FindWindowRecord(HWND window);
// As FindWindowRecord, setting ERROR_INVALID_WINDOW_HANDLE when there is none.
Window* FindWindowOrFail(HWND window);
// A window of the calling thread; others fail with an access error.
Window* FindOwnWindowOrFail(HWND window);
// The calling thread's queue, made on first use; it goes when the thread ends.
ThreadQueue& CurrentQueue();
ThreadQueue* QueueOf(DWORD threadId);
// Marks something new in the queue and wakes its thread.
void Wake(ThreadQueue& queue);
bool IsDescendant(HWND window, HWND ancestor);
HWND TopLevelOf(HWND window);
// Windows of the thread that are not children, in creation order.
// Top-level windows of one thread (kAnyThread: of every thread), in
// creation order.
inline constexpr DWORD kAnyThread = 0;
std::vector<HWND> TopLevelWindowsOf(DWORD threadId);

// ---- Without the mutex ---------------------------------------------------
// Calls the window's procedure (0 when the window is gone).
LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Messages are sent to windows of the calling thread only; false otherwise.
bool IsOwnedByCallingThread(HWND window);

}  // namespace platform::user
