// Deferred-call locks: a depth and a queue under one mutex. The queue keeps
// every post as its own entry in posting order, so a set, reset, set of an
// event replays as posted; only the main thread runs it once routing is on.
#include <algorithm>
#include <deque>
#include <vector>
#include <mutex>

#include "os/threads/defer_routing.h"
#include "os/threads/thread_lifecycle.h"
#include "platform/lock_order.h"

struct DeferLockState {
  platform::RankedMutex mutex{platform::LockRank::kEngineDeferredCalls};
  std::int32_t depth = 0;
  std::deque<DeferredCall*> queue;
  // Guarded by the registry's mutex.
  bool linked = false;
  bool awaitingMainThread = false;
};

namespace vorlak::threads {
namespace {

struct Registry {
  platform::RankedMutex mutex{platform::LockRank::kEngineDeferRegistry};
  DeferLock* linkedHead = nullptr;
  // Locks that other Windows threads posted to, for the main thread to run.
  std::deque<DeferLock*> posted;
  std::atomic<DWORD> mainThreadId{0};
  std::atomic<HANDLE> postedEvent{nullptr};
  std::atomic<bool> wakeMessagePending{false};
  // Set with every lock put on `posted`, so that the main thread's frequent
  // looks find nothing to do without taking the mutex.
  std::atomic<bool> anyPosted{false};
};

// Never destroyed: locks in static storage may outlive any other static.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

bool OnDrainThread() {
  const DWORD main = TheRegistry().mainThreadId.load();
  return main == 0 || main == GetCurrentThreadId();
}

DeferLockState& StateOf(DeferLock* lock) {
  DeferLockState* state = lock->state.load(std::memory_order_acquire);
  if (state != nullptr) return *state;
  std::lock_guard guard(TheRegistry().mutex);
  state = lock->state.load(std::memory_order_relaxed);
  if (state == nullptr) {
    state = new DeferLockState;
    lock->state.store(state, std::memory_order_release);
  }
  return *state;
}

thread_local int deferredCallsRunning = 0;

void RunCall(DeferredProc callback, void* userData) {
  if (callback == nullptr) return;
  struct Count {
    Count() { ++deferredCallsRunning; }
    ~Count() { --deferredCallsRunning; }
  } count;
  callback(userData);
}

void Enqueue(DeferLockState& state, DeferredCall* call) {
  state.queue.push_back(call);
  ++call->postCount;
  call->queued = true;
}

void ForgetCall(DeferredCall* call) {
  call->postCount = 0;
  call->queued = false;
}

// Tells the main thread that a lock has calls for it.
void WakeMainThread(DeferLock* lock) {
  Registry& registry = TheRegistry();
  {
    std::lock_guard guard(registry.mutex);
    DeferLockState& state = *lock->state.load();
    if (!state.awaitingMainThread) {
      state.awaitingMainThread = true;
      registry.posted.push_back(lock);
      registry.anyPosted.store(true);
    }
  }
  if (HANDLE event = registry.postedEvent.load(); event != nullptr) SetEvent(event);
  const DWORD main = registry.mainThreadId.load();
  if (main != 0 && !registry.wakeMessagePending.exchange(true)) PostThreadMessageA(main, WM_NULL, 0, 0);
}

// Runs the queue until it is empty. The caller has counted its own hold in
// the depth, so posts made by the calls themselves queue behind them; the
// hold is given up together with the last look at the empty queue.
void DrainHeld(DeferLockState& state, std::unique_lock<platform::RankedMutex>& guard) {
  struct ReleaseHold {
    DeferLockState& state;
    std::unique_lock<platform::RankedMutex>& guard;
    ~ReleaseHold() {
      if (!guard.owns_lock()) guard.lock();
      --state.depth;
    }
  } release{state, guard};

  while (!state.queue.empty()) {
    DeferredCall* call = state.queue.front();
    state.queue.pop_front();
    --call->postCount;
    call->queued = call->postCount > 0;
    const DeferredProc callback = call->callback;
    void* const userData = call->userData;
    guard.unlock();
    RunCall(callback, userData);
    guard.lock();
  }
}

void PostHeld(DeferLock* lock, DeferLockState& state, std::unique_lock<platform::RankedMutex>& guard, DeferredCall* call) {
  if (OnDrainThread() && state.depth == 0) {
    if (state.queue.empty()) {
      guard.unlock();
      RunCall(call->callback, call->userData);
      return;
    }
    // Calls from other threads are still waiting: this one runs after them.
    Enqueue(state, call);
    ++state.depth;
    DrainHeld(state, guard);
    return;
  }
  Enqueue(state, call);
  const bool fromOtherThread = !OnDrainThread();
  guard.unlock();
  if (fromOtherThread) WakeMainThread(lock);
}

void UnlinkHeld(Registry& registry, DeferLock* lock, DeferLockState& state) {
  if (!state.linked) return;
  if (lock->previous != nullptr) lock->previous->next = lock->next;
  else registry.linkedHead = lock->next;
  if (lock->next != nullptr) lock->next->previous = lock->previous;
  lock->previous = lock->next = nullptr;
  state.linked = false;
}

}  // namespace

bool InsideDeferredCall() { return deferredCallsRunning > 0; }

bool StartDeferredRouting(DWORD mainThreadId) {
  Registry& registry = TheRegistry();
  if (registry.postedEvent.load() == nullptr) {
    // Kept for the life of the process: other threads may still hold it.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (event == nullptr) return false;
    registry.postedEvent.store(event);
  }
  registry.mainThreadId.store(mainThreadId);
  // A wake-up left from an earlier run may have been taken without the hook.
  registry.wakeMessagePending.store(false);
  return true;
}

void StopDeferredRouting() { TheRegistry().mainThreadId.store(0); }

bool RunPostedDeferredCalls() {
  Registry& registry = TheRegistry();
  // Looked at first: nothing posted is the common case, and cheaper to see
  // than which thread this is.
  if (!registry.anyPosted.load(std::memory_order_relaxed)) return false;
  if (registry.mainThreadId.load() != GetCurrentThreadId()) return false;
  if (!registry.anyPosted.exchange(false)) return false;
  bool ran = false;
  for (;;) {
    DeferLock* lock = nullptr;
    {
      std::lock_guard guard(registry.mutex);
      if (registry.posted.empty()) break;
      lock = registry.posted.front();
      registry.posted.pop_front();
      lock->state.load()->awaitingMainThread = false;
    }
    DeferLockState& state = *lock->state.load();
    std::unique_lock guard(state.mutex);
    // A held lock runs its queue when its holder leaves it.
    if (state.depth != 0 || state.queue.empty()) continue;
    ++state.depth;
    ran = true;
    DrainHeld(state, guard);
  }
  return ran;
}

void WaitForDeferredPost(DWORD timeoutMs) {
  if (HANDLE event = TheRegistry().postedEvent.load(); event != nullptr) WaitForSingleObject(event, timeoutMs);
}

bool PostResolvedDeferredCall(DeferLock* lock, DeferredCallResolver resolve, void* context) {
  DeferLockState& state = StateOf(lock);
  std::unique_lock guard(state.mutex);
  DeferredCall* call = resolve(context);
  if (call == nullptr) return false;
  PostHeld(lock, state, guard, call);
  return true;
}

void DropDeferredCall(DeferLock* lock, DeferredCall* call) {
  DeferLockState& state = StateOf(lock);
  std::lock_guard guard(state.mutex);
  std::erase(state.queue, call);
  ForgetCall(call);
}

void FenceDeferredPosts(DeferLock* lock) {
  DeferLockState& state = StateOf(lock);
  std::lock_guard guard(state.mutex);
}

}  // namespace vorlak::threads

using vorlak::threads::TheRegistry;

DeferLock::~DeferLock() {
  DeferLockState* state = this->state.load();
  if (state == nullptr) return;
  {
    auto& registry = TheRegistry();
    std::lock_guard guard(registry.mutex);
    vorlak::threads::UnlinkHeld(registry, this, *state);
    std::erase(registry.posted, this);
  }
  delete state;
}

void osDeferLockInit(DeferLock* lock, int link) {
  using namespace vorlak::threads;
  DeferLockState& state = StateOf(lock);
  {
    std::lock_guard guard(state.mutex);
    for (DeferredCall* call : state.queue) ForgetCall(call);
    state.queue.clear();
    state.depth = 0;
  }
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.mutex);
  UnlinkHeld(registry, lock, state);
  if (link != 0) {
    lock->previous = nullptr;
    lock->next = registry.linkedHead;
    if (registry.linkedHead != nullptr) registry.linkedHead->previous = lock;
    registry.linkedHead = lock;
    state.linked = true;
  }
}

void osDeferLockUnlink(DeferLock* lock) {
  using namespace vorlak::threads;
  DeferLockState& state = StateOf(lock);
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.mutex);
  UnlinkHeld(registry, lock, state);
}

void osDeferLockEnter(DeferLock* lock) {
  using namespace vorlak::threads;
  DeferLockState& state = StateOf(lock);
  std::unique_lock guard(state.mutex);
  // Calls another Windows thread posted while the lock was free took effect
  // for their poster when it returned: they run before anyone holding the
  // lock looks at what they change.
  if (state.depth == 0 && !state.queue.empty() && OnDrainThread()) {
    ++state.depth;
    DrainHeld(state, guard);
  }
  ++state.depth;
}

void osDeferLockLeave(DeferLock* lock) {
  using namespace vorlak::threads;
  DeferLockState& state = StateOf(lock);
  std::unique_lock guard(state.mutex);
  if (state.depth <= 0) return;
  if (state.depth > 1) {
    --state.depth;
    return;
  }
  if (OnDrainThread()) {
    DrainHeld(state, guard);
    return;
  }
  // Left last on another Windows thread: the main thread runs what waits.
  state.depth = 0;
  const bool waiting = !state.queue.empty();
  guard.unlock();
  if (waiting) WakeMainThread(lock);
}

void osDeferLockPost(DeferLock* lock, DeferredCall* call) {
  using namespace vorlak::threads;
  DeferLockState& state = StateOf(lock);
  std::unique_lock guard(state.mutex);
  PostHeld(lock, state, guard, call);
}

void osDeferLockDiscard(DeferLock* lock) {
  using namespace vorlak::threads;
  DeferLockState& state = StateOf(lock);
  std::lock_guard guard(state.mutex);
  for (DeferredCall* call : state.queue) ForgetCall(call);
  state.queue.clear();
}

void osEnterAllDeferLocks() {
  using namespace vorlak::threads;
  std::vector<DeferLock*> linked;
  {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.mutex);
    for (DeferLock* lock = registry.linkedHead; lock != nullptr; lock = lock->next) linked.push_back(lock);
  }
  for (DeferLock* lock : linked) osDeferLockEnter(lock);
}

void osPumpDeferredCalls() { vorlak::threads::RunPostedDeferredCalls(); }

void osWakeMessageTaken() {
  auto& registry = vorlak::threads::TheRegistry();
  if (registry.mainThreadId.load() == GetCurrentThreadId()) registry.wakeMessagePending.store(false);
}
