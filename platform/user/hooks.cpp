// SetWindowsHookExA, UnhookWindowsHookEx and CallNextHookEx.
#include "user/hooks.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "user/user_state.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

// The hooks this thread is inside, innermost last, by install order. A hook
// that unhooks itself can still pass the message on down the chain.
thread_local std::vector<std::uint64_t> tRunningHooks;

class RunningHook {
 public:
  explicit RunningHook(std::uint64_t order) { tRunningHooks.push_back(order); }
  ~RunningHook() { tRunningHooks.pop_back(); }
  RunningHook(const RunningHook&) = delete;
  RunningHook& operator=(const RunningHook&) = delete;
};

// Calls the newest hook of the thread installed before the given order.
LRESULT CallHookBelow(std::uint64_t below, int code, WPARAM wParam, LPARAM lParam) {
  HOOKPROC procedure = nullptr;
  std::uint64_t order = 0;
  {
    UserState& state = State();
    std::lock_guard lock(state.mutex);
    const DWORD threadId = CurrentQueue().threadId;
    state.hooks.ForEach([&](std::uint64_t, const Hook& hook) {
      if (hook.threadId == threadId && hook.order < below && hook.order > order) {
        order = hook.order;
        procedure = hook.procedure;
      }
    });
  }
  if (procedure == nullptr) return 0;
  RunningHook running(order);
  return procedure(code, wParam, lParam);
}

}  // namespace

void RunGetMessageHooks(UINT removeFlag, MSG* msg) {
  CallHookBelow(std::numeric_limits<std::uint64_t>::max(), HC_ACTION, removeFlag, reinterpret_cast<LPARAM>(msg));
}

}  // namespace platform::user

using namespace platform::user;

HHOOK SetWindowsHookExA(int idHook, HOOKPROC procedure, HINSTANCE, DWORD threadId) {
  if (idHook != WH_GETMESSAGE) {
    SetLastError(ERROR_HOOK_TYPE_NOT_ALLOWED);
    return nullptr;
  }
  if (procedure == nullptr || threadId == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  UserState& state = State();
  std::lock_guard lock(state.mutex);
  if (threadId != CurrentQueue().threadId && QueueOf(threadId) == nullptr) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return nullptr;
  }
  auto hook = std::make_unique<Hook>(Hook{threadId, procedure, state.nextOrder++});
  return ToHhook(state.hooks.Add(std::move(hook)));
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  std::lock_guard lock(State().mutex);
  if (!State().hooks.Remove(KeyOf(hook))) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  std::uint64_t below = 0;
  {
    std::lock_guard lock(State().mutex);
    const Hook* record = State().hooks.Find(KeyOf(hook));
    if (record != nullptr && record->threadId == CurrentQueue().threadId) {
      below = record->order;
    } else if (!tRunningHooks.empty()) {
      // The hook was removed while running: go on from where it stood.
      below = tRunningHooks.back();
    } else {
      return 0;
    }
  }
  return CallHookBelow(below, code, wParam, lParam);
}
