// SetWindowsHookExA, UnhookWindowsHookEx and CallNextHookEx.
#include "user/messages/hooks.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/testing/hooks.h"
#include "user/windows/user_state.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

// The hooks this thread is inside, innermost last. A hook that unhooks
// itself can still pass the message on down its chain.
struct Running {
  // The install sequence number taken from nextOrder. A higher value means a newer hook.
  std::uint64_t order;
  int type;
};
// Holds one entry per hook procedure now running on this thread, in nesting order.
thread_local std::vector<Running> tRunningHooks;

// Pushes on construction and pops on destruction, so the stack follows the nesting of hook calls.
class RunningHook {
 public:
  RunningHook(std::uint64_t order, int type) { tRunningHooks.push_back({order, type}); }
  ~RunningHook() { tRunningHooks.pop_back(); }
  RunningHook(const RunningHook&) = delete;
  RunningHook& operator=(const RunningHook&) = delete;
};

// Calls the newest hook of the type on this thread installed before the
// given order.
LRESULT CallHookBelow(int type, std::uint64_t below, int code, WPARAM wParam, LPARAM lParam) {
  // The scan keeps the largest order below `below`. With orders 3, 5 and 8 and a maximal bound it
  // picks 8. CallNextHookEx from 8 then picks 5.
  HOOKPROC procedure = nullptr;
  std::uint64_t order = 0;
  {
    UserState& state = State();
    std::lock_guard lock(state.mutex);
    const DWORD threadId = CurrentQueue().threadId;
    state.hooks.ForEach([&](std::uint64_t, const Hook& hook) {
      if (hook.threadId == threadId && hook.type == type && hook.order < below && hook.order > order) {
        order = hook.order;
        procedure = hook.procedure;
      }
    });
  }
  // With no hook left in the chain the result is 0.
  if (procedure == nullptr) return 0;
  // The guarded block has released the lock before the hook runs. The hook can then install,
  // unhook or call CallNextHookEx, all of which take State().mutex.
  RunningHook running(order, type);
  return procedure(code, wParam, lParam);
}

bool IsSupportedType(int type) { return type == WH_GETMESSAGE || type == WH_CALLWNDPROC; }

}  // namespace

void RunGetMessageHooks(UINT removeFlag, MSG* msg) {
  // A maximal bound selects the newest hook.
  CallHookBelow(WH_GETMESSAGE, std::numeric_limits<std::uint64_t>::max(), HC_ACTION, removeFlag,
                reinterpret_cast<LPARAM>(msg));
}

void RunCallWndProcHooks(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool sentByThisThread) {
  // The hooks get a local copy, so changes they make never reach the window procedure's arguments.
  CWPSTRUCT sent{lParam, wParam, message, window};
  // The hook's wParam is 1 when the message was sent by this same thread, 0 otherwise.
  CallHookBelow(WH_CALLWNDPROC, std::numeric_limits<std::uint64_t>::max(), HC_ACTION, sentByThisThread ? 1 : 0,
                reinterpret_cast<LPARAM>(&sent));
}

}  // namespace platform::user

using namespace platform::user;

HHOOK SetWindowsHookExA(int idHook, HOOKPROC procedure, HINSTANCE, DWORD threadId) {
  if (!IsSupportedType(idHook)) {
    SetLastError(ERROR_HOOK_TYPE_NOT_ALLOWED);
    return nullptr;
  }
  // Thread id 0, which would mean every thread, is refused.
  if (procedure == nullptr || threadId == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  UserState& state = State();
  std::lock_guard lock(state.mutex);
  // The target must be the calling thread or a thread that has a queue.
  if (threadId != CurrentQueue().threadId && QueueOf(threadId) == nullptr) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return nullptr;
  }
  // The post-increment gives each hook a larger order than every earlier one.
  auto hook = std::make_unique<Hook>(Hook{threadId, idHook, procedure, state.nextOrder++});
  return ToHhook(state.hooks.Add(std::move(hook)));
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  std::lock_guard lock(State().mutex);
  // Removal leaves tRunningHooks alone, so a hook that unhooks itself can still pass the message
  // on.
  if (!State().hooks.Remove(KeyOf(hook))) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  std::uint64_t below = 0;
  int type = 0;
  {
    std::lock_guard lock(State().mutex);
    const Hook* record = State().hooks.Find(KeyOf(hook));
    // The record is used only if it belongs to the calling thread. Otherwise the innermost running
    // hook decides where the chain continues.
    if (record != nullptr && record->threadId == CurrentQueue().threadId) {
      below = record->order;
      type = record->type;
    } else if (!tRunningHooks.empty()) {
      // The hook was removed while running: go on from where it stood.
      below = tRunningHooks.back().order;
      type = tRunningHooks.back().type;
    } else {
      // With no record and no hook running, nothing is called.
      return 0;
    }
  }
  return CallHookBelow(type, below, code, wParam, lParam);
}

namespace platform::test_hooks {

// Counts the hooks of one type on one thread, under the lock.
int CountHooks(std::uint32_t threadId, int type) {
  int count = 0;
  std::lock_guard lock(State().mutex);
  State().hooks.ForEach([&](std::uint64_t, const Hook& hook) {
    if (hook.threadId == threadId && hook.type == type) ++count;
  });
  return count;
}

}  // namespace platform::test_hooks
