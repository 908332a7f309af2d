// SetTimer and KillTimer, and the timers' part in message retrieval.
#include "user/messages/timers.h"

#include <algorithm>

#include "kernel/time/clock.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

using platform::clock::MsUntil;

// The upper end of the range SetTimer clamps every elapse into; the lower end is
// USER_TIMER_MINIMUM.
inline constexpr UINT kMaximumElapse = 0x7FFFFFFF;

bool TimerAllowed(const Timer& timer, const MessageFilter& filter) {
  // A thread timer has a null window, so whether it passes depends on how AllowsWindow treats
  // null.
  return filter.AllowsMessage(WM_TIMER) && filter.AllowsWindow(timer.window);
}

// Counts up from 1 to the smallest id no thread timer (null window) uses; window timers' ids do
// not count. With thread timers 1 and 3 it returns 2. The loop ends, since the finite list cannot
// hold every id.
UINT_PTR UnusedThreadTimerId(const ThreadQueue& queue) {
  for (UINT_PTR id = 1;; ++id) {
    const bool used = std::any_of(queue.timers.begin(), queue.timers.end(),
                                  [&](const Timer& timer) { return timer.window == nullptr && timer.id == id; });
    if (!used) return id;
  }
}

}  // namespace

bool TakeDueTimer(ThreadQueue& queue, const MessageFilter& filter, bool remove, std::uint32_t now, MSG* msg) {
  Timer* chosen = nullptr;
  for (Timer& timer : queue.timers) {
    // A timer counts only once it is due, that is MsUntil(due, now) <= 0.
    if (MsUntil(timer.due, now) > 0 || !TimerAllowed(timer, filter)) continue;
    // Keeps the earliest due time, the most overdue; the strict < keeps the first in list order on
    // a tie.
    if (chosen == nullptr || MsUntil(timer.due, chosen->due) < 0) chosen = &timer;
  }
  if (chosen == nullptr) return false;
  msg->hwnd = chosen->window;
  msg->message = WM_TIMER;
  msg->wParam = chosen->id;
  msg->lParam = reinterpret_cast<LPARAM>(chosen->procedure);
  msg->time = now;
  // Counting from now rather than from the old due time means a long-overdue timer gives one
  // message and not a burst to catch up. Without remove nothing changes, so a later take returns
  // the same message.
  if (remove) chosen->due = now + chosen->elapse;
  return true;
}

std::optional<std::uint32_t> EarliestTimerDue(const ThreadQueue& queue, const MessageFilter& filter,
                                              std::optional<std::uint32_t> after) {
  std::optional<std::uint32_t> earliest;
  for (const Timer& timer : queue.timers) {
    if (!TimerAllowed(timer, filter)) continue;
    // With after, a timer due at or before that time is skipped.
    if (after && MsUntil(timer.due, *after) <= 0) continue;
    if (!earliest || MsUntil(timer.due, *earliest) < 0) earliest = timer.due;
  }
  return earliest;
}

void RemoveTimersOf(ThreadQueue& queue, HWND window) {
  // With window null this drops every thread timer of the queue.
  std::erase_if(queue.timers, [&](const Timer& timer) { return timer.window == window; });
}

TIMERPROC LiveTimerProcedure(HWND window, UINT_PTR id, LPARAM procedure) {
  // Unlike the other helpers here, this takes the mutex itself. Window, id and procedure must all
  // match a timer still in the list, so a WM_TIMER with a made-up lParam, or one for a killed
  // timer, yields null.
  std::lock_guard lock(State().mutex);
  for (const Timer& timer : CurrentQueue().timers) {
    if (timer.window == window && timer.id == id && reinterpret_cast<LPARAM>(timer.procedure) == procedure) {
      return timer.procedure;
    }
  }
  return nullptr;
}

}  // namespace platform::user

using namespace platform::user;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
  std::lock_guard lock(State().mutex);
  ThreadQueue& queue = CurrentQueue();
  // The window must belong to the calling thread; a thread timer skips this check.
  if (window != nullptr && FindOwnWindowOrFail(window) == nullptr) return 0;
  // E.g. an elapse of 1 becomes USER_TIMER_MINIMUM, and anything above kMaximumElapse becomes
  // kMaximumElapse.
  elapse = std::clamp(elapse, USER_TIMER_MINIMUM, kMaximumElapse);
  const std::uint32_t due = platform::clock::NowMs() + elapse;

  // A window timer is named by its window and id; a thread timer keeps the
  // id it was given only when that id names one of the thread's timers.
  auto existing = std::find_if(queue.timers.begin(), queue.timers.end(), [&](const Timer& timer) {
    return timer.window == window && timer.id == id;
  });
  // A thread timer asked for with id 0 never matches here, so each such call adds a new timer.
  if (existing != queue.timers.end() && (window != nullptr || id != 0)) {
    existing->elapse = elapse;
    existing->procedure = procedure;
    existing->due = due;
    return window != nullptr && id == 0 ? 1 : id;
  }
  // Every new thread timer gets a fresh id, so an id that named no existing thread timer is
  // replaced too.
  if (window == nullptr) id = UnusedThreadTimerId(queue);
  queue.timers.push_back(Timer{window, id, elapse, procedure, due});
  // A window timer with id 0 still reports success with a non-zero value.
  return window != nullptr && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  std::lock_guard lock(State().mutex);
  ThreadQueue& queue = CurrentQueue();
  if (window != nullptr && FindOwnWindowOrFail(window) == nullptr) return FALSE;
  // Only the timer with this exact window and id goes; a thread timer is killed with a null
  // window.
  const auto removed = std::erase_if(queue.timers, [&](const Timer& timer) {
    return timer.window == window && timer.id == id;
  });
  // Nothing matched, also when the same timer is killed twice.
  if (removed == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
