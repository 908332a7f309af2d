#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <unordered_set>

#include "platform/lock_order.h"
#include "desktop/present.h"

#include "kernel/threads/thread_object.h"

namespace platform::kernel {

void ThreadObject::Finish(DWORD exitCode) {
  std::lock_guard lock(mutex_);
  ended_ = true;
  exitCode_ = exitCode;
  NotifyAll();
}

DWORD ThreadObject::ExitCode() const {
  std::lock_guard lock(mutex_);
  return exitCode_;
}

bool ThreadObject::HasEnded() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

int ThreadObject::Priority() const {
  std::lock_guard lock(mutex_);
  return priority_;
}

void ThreadObject::SetPriority(int priority) {
  std::lock_guard lock(mutex_);
  priority_ = priority;
}

void ThreadObject::WaitUntilResumed() {
  std::unique_lock lock(mutex_);
  condition_.wait(lock, [this] { return suspendCount_ == 0; });
}

DWORD ThreadObject::Resume() {
  std::lock_guard lock(mutex_);
  const DWORD previous = suspendCount_;
  if (suspendCount_ > 0 && --suspendCount_ == 0) NotifyAll();
  return previous;
}

void ThreadObject::SetSuspended(DWORD count) {
  std::lock_guard lock(mutex_);
  suspendCount_ = count;
}

namespace {

thread_local std::shared_ptr<ThreadObject> tCurrent;
thread_local pid_t tKernelId = 0;
// Asked for on every look at the queue and the desktop: initial-exec spares
// the look-up a shared object's thread-local variable otherwise costs (the
// layer is loaded with the program, never on its own).
thread_local DWORD tThreadId [[gnu::tls_model("initial-exec")]] = 0;

// The ids of the threads that have one and have not ended.
struct LiveThreadIds {
  RankedMutex mutex{LockRank::kLiveThreads};
  std::unordered_set<DWORD> ids;
};
LiveThreadIds& LiveIds() {
  static auto* live = new LiveThreadIds;  // threads end after static destruction too
  return *live;
}

// Small, stable numbers per thread for the life of the process, never 0;
// live from here until the thread that takes it ends.
DWORD AllocateThreadId() {
  static std::atomic<DWORD> next{1};
  const DWORD id = next.fetch_add(1);
  LiveThreadIds& live = LiveIds();
  std::lock_guard lock(live.mutex);
  live.ids.insert(id);
  return id;
}

// Ends the thread's id when the thread ends.
struct ThreadIdEnd {
  DWORD id = 0;
  ~ThreadIdEnd() {
    if (id == 0) return;
    LiveThreadIds& live = LiveIds();
    std::lock_guard lock(live.mutex);
    live.ids.erase(id);
  }
};
thread_local ThreadIdEnd tIdEnd;

struct StartRecord {
  DWORD threadId;
  std::shared_ptr<ThreadObject> object;
  LPTHREAD_START_ROUTINE start;
  LPVOID parameter;
};

// Best effort: the Windows priority becomes a nice value of this thread.
// Raising priority needs privileges; without them the value is only recorded.
void ApplyNice(int priority) {
  if (tKernelId == 0) tKernelId = static_cast<pid_t>(syscall(SYS_gettid));
  const int nice = std::clamp(-priority, -10, 15);
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(tKernelId), nice);
}

void* ThreadMain(void* raw) {
  std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(raw));
  tCurrent = record->object;
  tThreadId = record->threadId;
  tIdEnd.id = tThreadId;
  tKernelId = static_cast<pid_t>(syscall(SYS_gettid));
  record->object->WaitUntilResumed();
  ApplyNice(record->object->Priority());
  const DWORD exitCode = record->start(record->parameter);
  record->object->Finish(exitCode);
  tCurrent.reset();
  return nullptr;
}

}  // namespace

DWORD CurrentThreadId() {
  if (tThreadId == 0) {
    tThreadId = AllocateThreadId();
    tIdEnd.id = tThreadId;
  }
  return tThreadId;
}

bool IsLiveThreadId(DWORD id) {
  LiveThreadIds& live = LiveIds();
  std::lock_guard lock(live.mutex);
  return live.ids.count(id) != 0;
}

std::shared_ptr<ThreadObject> CurrentThreadObject() {
  if (!tCurrent) tCurrent = std::make_shared<ThreadObject>();
  return tCurrent;
}

}  // namespace platform::kernel

using platform::kernel::ThreadObject;

namespace {

HANDLE const kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

std::shared_ptr<ThreadObject> LookupThread(HANDLE handle) {
  if (handle == kCurrentThreadPseudoHandle) return platform::kernel::CurrentThreadObject();
  auto thread = std::dynamic_pointer_cast<ThreadObject>(platform::kernel::LookupHandle(handle));
  if (!thread) SetLastError(ERROR_INVALID_HANDLE);
  return thread;
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId) {
  if (start == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<ThreadObject>();
  object->SetSuspended((flags & CREATE_SUSPENDED) != 0 ? 1 : 0);
  HANDLE handle = platform::kernel::InsertHandle(object);
  if (handle == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // The requested size is a minimum: 64-bit frames are larger than the
  // original's, so never go below the system default.
  size_t defaultSize = 0;
  pthread_attr_getstacksize(&attributes, &defaultSize);
  pthread_attr_setstacksize(&attributes, std::max<size_t>(defaultSize, stackSize));
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);

  const DWORD newId = platform::kernel::AllocateThreadId();
  auto* record = new platform::kernel::StartRecord{newId, object, start, parameter};
  pthread_t thread;
  const int failed = pthread_create(&thread, &attributes, platform::kernel::ThreadMain, record);
  pthread_attr_destroy(&attributes);
  if (failed != 0) {
    delete record;
    platform::kernel::CloseHandleEntry(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (threadId != nullptr) *threadId = newId;
  return handle;
}

DWORD ResumeThread(HANDLE handle) {
  auto thread = LookupThread(handle);
  if (!thread) return static_cast<DWORD>(-1);
  return thread->Resume();
}

HANDLE GetCurrentThread() { return kCurrentThreadPseudoHandle; }

BOOL SetThreadPriority(HANDLE handle, int priority) {
  auto thread = LookupThread(handle);
  if (!thread) return FALSE;
  thread->SetPriority(priority);
  if (thread == platform::kernel::CurrentThreadObject()) platform::kernel::ApplyNice(priority);
  return TRUE;
}

int GetThreadPriority(HANDLE handle) {
  auto thread = LookupThread(handle);
  if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
  return thread->Priority();
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  auto thread = LookupThread(handle);
  if (!thread || exitCode == nullptr) return FALSE;
  *exitCode = thread->ExitCode();
  return TRUE;
}

void Sleep(DWORD milliseconds) {
  // As a wait: what the thread drew is seen while it sleeps.
  platform::desktop::PresentChangedWindows();
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetCurrentThreadId() { return platform::kernel::CurrentThreadId(); }
