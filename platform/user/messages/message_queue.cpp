// PostMessageA, PostThreadMessageA, PostQuitMessage, PeekMessageA,
// GetMessageA, WaitMessage, MsgWaitForMultipleObjects and GetMessageTime.
#include "user/messages/message_queue.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "desktop/cursor.h"
#include "desktop/desktop.h"
#include "desktop/present.h"
#include "kernel/time/clock.h"
#include "kernel/volumes/volume_table.h"
#include "platform/queue_look.h"
#include "platform/testing/clock.h"
#include "user/input/key_state.h"
#include "user/input/mouse_arrival.h"
#include "user/messages/hooks.h"
#include "user/messages/message_filter.h"
#include "user/messages/send_message.h"
#include "user/messages/timers.h"
#include "user/painting/paint.h"
#include "user/windows/process_windows.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

using platform::clock::MsUntil;
using platform::clock::NowMs;

thread_local DWORD tMessageTime = 0;
// Read right after the look by a run loop that finds nothing; initial-exec
// as the thread id (the layer is loaded with the program).
thread_local std::uint32_t tEmptyLookTime [[gnu::tls_model("initial-exec")]] = 0;
// False while the hooks of a look made with PM_NOYIELD run.
thread_local bool tLookMayYield = true;

// For the hooks of one look: whether they may yield (a hook's own look
// nests inside and puts back what it found).
class HookYieldScope {
 public:
  explicit HookYieldScope(UINT removeFlags) : before_(std::exchange(tLookMayYield, (removeFlags & PM_NOYIELD) == 0)) {}
  ~HookYieldScope() { tLookMayYield = before_; }
  HookYieldScope(const HookYieldScope&) = delete;
  HookYieldScope& operator=(const HookYieldScope&) = delete;

 private:
  bool before_;
};

// While desktop windows need their events taken and the desktop cannot be
// slept on (or the clock is a test's, which only its moves wake), a waiting
// thread looks at the desktop at least this often.
constexpr std::chrono::milliseconds kPumpInterval{10};

enum class Retrieved { kMessage, kQuit, kNothing, kBadFilter };

// With the mutex held: checks that a window filter names a window of the
// calling thread.
bool FilterIsValid(const MessageFilter& filter) {
  if (filter.window == nullptr || filter.window == kThreadMessagesOnly) return true;
  return FindOwnWindowOrFail(filter.window) != nullptr;
}

// With the mutex held: the next message the filter allows, in the order
// posted and input messages, then WM_QUIT, then WM_PAINT, then WM_TIMER.
std::optional<QueuedMessage> TakeNext(ThreadQueue& queue, const MessageFilter& filter, bool remove,
                                      POINT cursor, std::uint32_t now) {
  queue.somethingNew = false;
  queue.lastLookMs = now;
  auto posted = std::find_if(queue.posted.begin(), queue.posted.end(),
                             [&](const QueuedMessage& queued) { return filter.Allows(queued.msg); });
  if (posted != queue.posted.end()) {
    QueuedMessage taken = *posted;
    if (remove) queue.posted.erase(posted);
    return taken;
  }
  // WM_QUIT is returned whatever the filter, as on the original system.
  if (queue.quitPosted) {
    if (remove) queue.quitPosted = false;
    return QueuedMessage{MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, now, cursor}};
  }
  // Painting goes before timers, so that a busy timer cannot keep a
  // window from ever being painted.
  QueuedMessage paint{MSG{}};
  if (TakePaintMessage(queue, filter, now, &paint.msg)) {
    paint.msg.pt = cursor;
    return paint;
  }
  QueuedMessage timer{MSG{}};
  if (TakeDueTimer(queue, filter, remove, now, &timer.msg)) {
    timer.msg.pt = cursor;
    return timer;
  }
  return std::nullopt;
}

// With the mutex held: waits until something may have arrived for the
// filter, the next timer falls due, or (while desktop windows need it) the
// next look at the desktop is due.
void WaitForQueue(std::unique_lock<RankedMutex>& lock, ThreadQueue& queue, const MessageFilter& filter,
                  bool pumping, std::optional<std::uint32_t> timersAfter,
                  std::optional<std::uint32_t> deadline = std::nullopt) {
  auto arrived = [&] {
    if (!queue.sentToThread.empty() || queue.somethingNew) return true;
    const auto due = EarliestTimerDue(queue, filter, timersAfter);
    return due.has_value() && MsUntil(*due, NowMs()) <= 0;
  };
  std::optional<std::uint32_t> until = EarliestTimerDue(queue, filter, timersAfter);
  if (deadline && (!until || MsUntil(*deadline, *until) < 0)) until = deadline;
  if (!pumping) {
    platform::clock::WaitUntil(lock, queue.wake, until.has_value(), until.value_or(0), arrived);
    return;
  }
  if (arrived()) return;
  if (!platform::test_hooks::IsManualClock()) {
    // Asleep on the desktop and on the queue at once: what is posted, sent
    // or painted for the thread meanwhile wakes the desktop's wait (Wake).
    std::optional<std::uint32_t> timeout;
    if (until) timeout = static_cast<std::uint32_t>(std::max<std::int32_t>(MsUntil(*until, NowMs()), 0));
    queue.waitingOnDesktop = true;
    lock.unlock();
    const bool waited = platform::desktop::WaitForDesktopEvents(timeout);
    lock.lock();
    queue.waitingOnDesktop = false;
    if (waited) return;
  }
  auto wait = kPumpInterval;
  if (until) {
    const auto remaining = std::chrono::milliseconds(std::max<std::int32_t>(MsUntil(*until, NowMs()), 0));
    wait = std::min(wait, remaining);
  }
  queue.wake.wait_for(lock, wait, arrived);
}

ThreadQueue& LockedCurrentQueue() {
  // Made once and kept until the thread ends: only the making needs the lock.
  if (ThreadQueue* made = CurrentQueueIfMade()) return *made;
  std::lock_guard lock(State().mutex);
  return CurrentQueue();
}

Retrieved Retrieve(MSG* msg, const MessageFilter& filter, UINT removeFlags, bool wait) {
  // A look for the program's own messages only takes nothing from outside:
  // neither the desktop's events nor other programs' questions (one may ask
  // to bring a window to the front), which would activate the program
  // inside a caller that only clears its own wake-ups, maybe under a lock.
  const bool fromOutside = filter.AllowsSystemMessages();
  // Other programs' questions are answered between this thread's messages:
  // before a wait, and after each look that returns (with its clock reading).
  if (wait && fromOutside) AnswerOtherProcesses(platform::clock::Read().monotonicMs);
  // A disc the player changed by editing the volume table goes in now.
  platform::kernel::NoticeVolumeTableEdits();
  UserState& state = State();
  ThreadQueue& queue = LockedCurrentQueue();
  // Registered before the first look, so that moving a manual clock after
  // it wakes the wait.
  std::optional<platform::clock::WakeOnClockChange> clockWake;
  if (wait) clockWake.emplace(state.mutex, queue.wake);
  const bool remove = (removeFlags & PM_REMOVE) != 0;
  const auto desktopEvents =
      fromOutside ? platform::desktop::DesktopEvents::kTake : platform::desktop::DesktopEvents::kLeave;

  for (;;) {
    const bool pumping = platform::desktop::ServiceDesktop(desktopEvents);
    const POINT cursor = platform::desktop::CursorPosition();

    std::unique_lock lock(state.mutex);
    if (!FilterIsValid(filter)) return Retrieved::kBadFilter;
    // Messages sent from other threads are handled before anything is returned.
    if (HandleOneSentMessage(lock, queue)) continue;
    const platform::clock::Reading reading = platform::clock::Read();
    std::optional<QueuedMessage> taken = TakeNext(queue, filter, remove, cursor, reading.nowMs);
    if (taken) {
      lock.unlock();
      if (!wait && fromOutside) AnswerOtherProcesses(reading.monotonicMs);
      // The window under the pointer may refuse a click that would activate
      // it; the next message is taken instead.
      if (remove && taken->fromDesktop && !MouseInputArrives(taken->msg)) continue;
      if (remove) NoteRetrievedInput(taken->msg, taken->lockToggles);
      tMessageTime = taken->msg.time;
      {
        HookYieldScope yield(removeFlags);
        RunGetMessageHooks(remove ? PM_REMOVE : PM_NOREMOVE, &taken->msg);
      }
      if (msg != nullptr) *msg = taken->msg;
      return taken->msg.message == WM_QUIT ? Retrieved::kQuit : Retrieved::kMessage;
    }
    if (!wait) {
      lock.unlock();
      // Answering a question may take a while: the time is read again then.
      tEmptyLookTime = fromOutside && AnswerOtherProcesses(reading.monotonicMs) ? NowMs() : reading.nowMs;
      return Retrieved::kNothing;
    }
    WaitForQueue(lock, queue, filter, pumping, std::nullopt);
  }
}

}  // namespace

void Enqueue(ThreadQueue& queue, const MSG& msg, int lockToggles, QueueEnd end, bool fromDesktop) {
  if (end == QueueEnd::kFront) {
    queue.posted.push_front(QueuedMessage{msg, lockToggles, fromDesktop});
  } else {
    queue.posted.push_back(QueuedMessage{msg, lockToggles, fromDesktop});
  }
  Wake(queue);
}

BOOL PostToWindowQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam, QueueEnd end, int lockToggles,
                       const POINT* screenPoint, bool fromDesktop) {
  const POINT cursor = screenPoint != nullptr ? *screenPoint : platform::desktop::CursorPosition();
  std::lock_guard lock(State().mutex);
  ThreadQueue* queue;
  if (window == nullptr) {
    queue = &CurrentQueue();
  } else {
    const Window* record = FindWindowRecord(window);
    queue = record != nullptr ? QueueOf(record->threadId) : nullptr;
    if (queue == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
  }
  Enqueue(*queue, MSG{window, message, wParam, lParam, NowMs(), cursor}, lockToggles, end, fromDesktop);
  return TRUE;
}

}  // namespace platform::user

using namespace platform::user;

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostToWindowQueue(window, message, wParam, lParam, QueueEnd::kBack);
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT cursor = platform::desktop::CursorPosition();
  PrepareCurrentQueueOwner();
  std::lock_guard lock(State().mutex);
  CurrentQueue();  // a thread posting to itself has a queue
  ThreadQueue* queue = QueueOf(threadId);
  if (queue == nullptr) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  Enqueue(*queue, MSG{nullptr, message, wParam, lParam, NowMs(), cursor}, -1, QueueEnd::kBack);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  std::lock_guard lock(State().mutex);
  ThreadQueue& queue = CurrentQueue();
  queue.quitPosted = true;
  queue.quitCode = exitCode;
  Wake(queue);
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  const Retrieved result = Retrieve(msg, MessageFilter{window, filterMin, filterMax}, removeFlags, false);
  return result == Retrieved::kMessage || result == Retrieved::kQuit ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  switch (Retrieve(msg, MessageFilter{window, filterMin, filterMax}, PM_REMOVE, true)) {
    case Retrieved::kMessage:
      return TRUE;
    case Retrieved::kQuit:
      return FALSE;
    default:
      return -1;
  }
}

BOOL WaitMessage() {
  UserState& state = State();
  ThreadQueue& queue = LockedCurrentQueue();
  platform::clock::WakeOnClockChange clockWake(state.mutex, queue.wake);
  const MessageFilter everything{};
  for (;;) {
    const bool pumping = platform::desktop::ServiceDesktop(platform::desktop::DesktopEvents::kTake);
    std::unique_lock lock(state.mutex);
    // Handling a message sent from another thread counts as something new.
    if (HandleOneSentMessage(lock, queue)) return TRUE;
    // Timers already due when the thread last looked are nothing new.
    const auto due = EarliestTimerDue(queue, everything, queue.lastLookMs);
    if (queue.somethingNew || (due && MsUntil(*due, NowMs()) <= 0)) {
      queue.somethingNew = false;
      queue.lastLookMs = NowMs();
      return TRUE;
    }
    WaitForQueue(lock, queue, everything, pumping, queue.lastLookMs);
  }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD milliseconds, DWORD) {
  // The program waits for its messages only: no kernel objects.
  if (count != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  UserState& state = State();
  ThreadQueue& queue = LockedCurrentQueue();
  platform::clock::WakeOnClockChange clockWake(state.mutex, queue.wake);
  const MessageFilter everything{};
  std::optional<std::uint32_t> deadline;
  if (milliseconds != INFINITE) deadline = NowMs() + milliseconds;
  for (;;) {
    const bool pumping = platform::desktop::ServiceDesktop(platform::desktop::DesktopEvents::kTake);
    std::unique_lock lock(state.mutex);
    // As WaitMessage: a message sent from another thread, one posted since
    // the thread last looked, or a timer that fell due since then.
    if (HandleOneSentMessage(lock, queue)) return WAIT_OBJECT_0;
    const auto due = EarliestTimerDue(queue, everything, queue.lastLookMs);
    if (queue.somethingNew || (due && MsUntil(*due, NowMs()) <= 0)) {
      queue.somethingNew = false;
      queue.lastLookMs = NowMs();
      return WAIT_OBJECT_0;
    }
    if (deadline && MsUntil(*deadline, NowMs()) <= 0) return WAIT_TIMEOUT;
    WaitForQueue(lock, queue, everything, pumping, queue.lastLookMs, deadline);
  }
}

DWORD GetMessageTime() { return tMessageTime; }

std::uint32_t platformQueueLookTime() { return tEmptyLookTime; }

int platformQueueLookMayYield() { return tLookMayYield ? 1 : 0; }
