#include "user/windows/user_state.h"

#include <algorithm>

#include "desktop/desktop.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

// Removes what the thread left behind: its windows go without messages, as
// they do when a thread ends on the original system, and a thread still
// waiting for this one to answer a sent message gets 0.
void ReleaseThreadQueue(DWORD threadId) {
  std::vector<HWND> gone;
  {
    UserState& state = State();
    std::lock_guard lock(state.mutex);
    auto found = state.queues.find(threadId);
    if (found == state.queues.end()) return;
    ThreadQueue& queue = *found->second;
    for (auto& sent : queue.sentToThread) {
      sent->done = true;
      if (ThreadQueue* sender = QueueOf(sent->senderThreadId)) sender->wake.notify_all();
    }
    state.windows.ForEach([&](std::uint64_t key, const Window& window) {
      if (window.threadId == threadId) gone.push_back(ToHwnd(key));
    });
    for (HWND window : gone) {
      std::unique_ptr<Window> record = state.windows.Remove(KeyOf(window));
      record->windowClass->windowCount--;
      ++state.layoutGeneration;
      if (state.foreground == window) state.foreground = nullptr;
    }
    std::vector<std::uint64_t> hooks;
    state.hooks.ForEach([&](std::uint64_t key, const Hook& hook) {
      if (hook.threadId == threadId) hooks.push_back(key);
    });
    for (std::uint64_t key : hooks) state.hooks.Remove(key);
    state.queues.erase(found);
  }
  for (HWND window : gone) desktop::HideTopLevel(window);
}

// Looked at on every message retrieval; initial-exec as the thread id. A
// plain pointer: a thread-local with a destructor is reached through the
// compiler's guard of its destructor's registration, itself a thread-local
// of the general model (a look-up call each time).
thread_local ThreadQueue* tQueue [[gnu::tls_model("initial-exec")]] = nullptr;

// Lets go of the thread's queue when the thread ends; touched only when the
// queue is made.
struct QueueOwner {
  DWORD threadId = 0;
  ~QueueOwner() {
    if (tQueue != nullptr) ReleaseThreadQueue(threadId);
    tQueue = nullptr;
  }
};
thread_local QueueOwner tQueueOwner;

}  // namespace

UserState& State() {
  // Never destroyed: threads may still end after static destructors ran.
  static UserState* state = new UserState;
  return *state;
}

Window* FindWindowRecord(HWND window) { return State().windows.Find(KeyOf(window)); }

Window* FindWindowOrFail(HWND window) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return record;
}

Window* FindOwnWindowOrFail(HWND window) {
  Window* record = FindWindowOrFail(window);
  if (record != nullptr && record->threadId != CurrentQueue().threadId) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return record;
}

ThreadQueue* CurrentQueueIfMade() { return tQueue; }

void PrepareCurrentQueueOwner() { static_cast<void>(tQueueOwner.threadId); }

ThreadQueue& CurrentQueue() {
  if (tQueue == nullptr) {
    QueueOwner& owner = tQueueOwner;
    owner.threadId = GetCurrentThreadId();
    auto& slot = State().queues[owner.threadId];
    if (!slot) slot = std::make_unique<ThreadQueue>(owner.threadId);
    tQueue = slot.get();
  }
  return *tQueue;
}

ThreadQueue* QueueOf(DWORD threadId) {
  auto& queues = State().queues;
  auto found = queues.find(threadId);
  return found == queues.end() ? nullptr : found->second.get();
}

void Wake(ThreadQueue& queue) {
  queue.somethingNew = true;
  queue.wake.notify_all();
  if (queue.waitingOnDesktop) platform::desktop::WakeDesktopWait();
}

bool IsDescendant(HWND window, HWND ancestor) {
  for (const Window* record = FindWindowRecord(window); record != nullptr && record->parent != nullptr;
       record = FindWindowRecord(record->parent)) {
    if (record->parent == ancestor) return true;
  }
  return false;
}

HWND TopLevelOf(HWND window) {
  const Window* record = FindWindowRecord(window);
  while (record != nullptr && record->parent != nullptr) {
    window = record->parent;
    record = FindWindowRecord(window);
  }
  return record != nullptr ? window : nullptr;
}

std::vector<HWND> TopLevelWindowsOf(DWORD threadId) {
  std::vector<std::pair<std::uint64_t, HWND>> found;
  State().windows.ForEach([&](std::uint64_t key, const Window& window) {
    if ((threadId == kAnyThread || window.threadId == threadId) && window.parent == nullptr && !window.destroying) {
      found.emplace_back(window.creationOrder, ToHwnd(key));
    }
  });
  std::sort(found.begin(), found.end());
  std::vector<HWND> windows;
  for (const auto& [order, window] : found) windows.push_back(window);
  return windows;
}

LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC procedure = nullptr;
  {
    std::lock_guard lock(State().mutex);
    if (const Window* record = FindWindowRecord(window)) procedure = record->procedure;
  }
  return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

bool IsOwnedByCallingThread(HWND window) {
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowRecord(window);
  return record != nullptr && record->threadId == CurrentQueue().threadId;
}

}  // namespace platform::user
