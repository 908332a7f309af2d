// Worker threads: a Windows thread that runs one blocking call at a time for
// a cooperative thread, which waits for the call's end while the other
// cooperative threads run.
#include <atomic>
#include <memory>
#include <utility>
#include <mutex>

#include "os/threads/thread_manager.h"
#include "platform/lock_order.h"

struct WorkerState {
  HANDLE thread = nullptr;
  DWORD threadId = 0;
  HANDLE wake = nullptr;  // auto-reset
  OsEvent* completion = nullptr;

  // Shared with the worker's Windows thread.
  platform::RankedMutex mutex{platform::LockRank::kEngineWorker};
  OsThread* waiter = nullptr;
  WorkerProc callback = nullptr;
  void* userData = nullptr;
  bool busy = false;  // a call was handed over and has not completed
  bool stop = false;
  std::atomic<int>* counted = nullptr;  // the count the call in hand is in
};

namespace {

// The call in hand leaves the count it was counted in.
void Uncount(WorkerState& state) {
  if (std::atomic<int>* counted = std::exchange(state.counted, nullptr)) {
    counted->fetch_sub(1);
    counted->notify_all();
  }
}

DWORD WorkerLoop(LPVOID parameter) {
  WorkerState& state = *static_cast<WorkerState*>(parameter);
  for (;;) {
    WaitForSingleObject(state.wake, INFINITE);
    WorkerProc callback = nullptr;
    void* userData = nullptr;
    {
      std::lock_guard guard(state.mutex);
      if (state.stop) return 0;
      callback = state.callback;
      userData = state.userData;
    }
    if (callback == nullptr) continue;
    // An escaping exception would end the process from this thread; the
    // call counts as done.
    try {
      callback(userData);
    } catch (...) {
    }
    // Ready for the next call before its completion can be seen, and the
    // completion posted before the next caller can reset the event: its
    // reset is queued behind this set, never before it.
    std::lock_guard guard(state.mutex);
    state.callback = nullptr;
    state.userData = nullptr;
    state.busy = false;
    osSetEvent(state.completion);
    Uncount(state);
  }
}

void Release(WorkerState* state) {
  if (state->wake != nullptr) CloseHandle(state->wake);
  if (state->completion != nullptr) osDeleteObject(state->completion);
  delete state;
}

OsErr Start(WorkerThread& worker) {
  auto state = std::unique_ptr<WorkerState, void (*)(WorkerState*)>(new WorkerState, &Release);
  state->completion = osCreateEvent(0);
  if (state->completion == nullptr) return osGetThreadError();
  state->wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (state->wake == nullptr) return vorlak::threads::SetThreadError(kOsErrStartupFailed);
  state->thread = CreateThread(nullptr, 0, &WorkerLoop, state.get(), 0, &state->threadId);
  if (state->thread == nullptr) return vorlak::threads::SetThreadError(kOsErrStartupFailed);
  SetThreadPriority(state->thread, THREAD_PRIORITY_TIME_CRITICAL);  // best effort
  worker.state = state.release();
  return 0;
}

// Lets the worker start at once rather than at the next time slice.
void NudgeWorker() {
  HANDLE self = GetCurrentThread();
  const int previous = GetThreadPriority(self);
  SetThreadPriority(self, THREAD_PRIORITY_HIGHEST);
  Sleep(0);
  SetThreadPriority(self, previous == THREAD_PRIORITY_ERROR_RETURN ? THREAD_PRIORITY_NORMAL : previous);
}

}  // namespace

OsErr osWorkerCall(WorkerThread* worker, WorkerProc callback, void* userData) {
  using vorlak::threads::SetThreadError;
  if (worker == nullptr || callback == nullptr) return SetThreadError(kThreadErrBadObject);
  if (osIsShuttingDown()) return SetThreadError(kThreadErrShuttingDown);
  if (worker->state == nullptr) {
    if (const OsErr error = Start(*worker); error != 0) return error;
  }
  WorkerState& state = *worker->state;

  // Another cooperative thread's call is still running: wait for its end.
  for (;;) {
    {
      std::lock_guard guard(state.mutex);
      if (!state.busy) {
        state.busy = true;
        state.waiter = osGetCurrentThread();
        state.callback = callback;
        state.userData = userData;
        state.counted = worker->callsInFlight;
        if (state.counted != nullptr) state.counted->fetch_add(1);
        break;
      }
    }
    if (const OsErr error = osWaitForObject(state.completion, -1); error != 0) return error;
  }
  osResetEvent(state.completion);
  SetEvent(state.wake);
  NudgeWorker();
  const OsErr result = osWaitForObject(state.completion, -1);
  {
    std::lock_guard guard(state.mutex);
    if (state.waiter == osGetCurrentThread()) state.waiter = nullptr;
  }
  return SetThreadError(result);
}

void osWorkerStop(WorkerThread* worker) {
  if (worker == nullptr || worker->state == nullptr) return;
  WorkerState* state = worker->state;
  OsThread* waiter = nullptr;
  {
    std::lock_guard guard(state->mutex);
    waiter = state->busy ? state->waiter : nullptr;
    state->stop = true;
  }
  // A caller still waiting must not run on into a worker that is gone.
  if (waiter != nullptr && waiter != osGetCurrentThread()) osSuspendThread(waiter);
  SetEvent(state->wake);
  WaitForSingleObject(state->thread, INFINITE);
  // A call the worker stopped before running never completes.
  Uncount(*state);
  CloseHandle(state->thread);
  Release(state);
  worker->state = nullptr;
}
