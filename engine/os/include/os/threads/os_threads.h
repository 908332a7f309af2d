// Cooperative threads of the main Windows thread, their recursive mutexes
// and events, deferred-call locks (the bridge from other Windows threads),
// worker threads for blocking calls, and the OS manager's fixed-block
// allocator.
//
// All cooperative threads share the main Windows thread: a switch happens
// only inside the calls below and in the scheduler's idle task, so engine
// data needs no locking between them.
#pragma once

#include <atomic>
#include <cstdint>

#include "os/os_core.h"

// Thread manager errors (the thread manager's last error).
inline constexpr OsErr kThreadErrNoMemory = 2;
inline constexpr OsErr kThreadErrShuttingDown = 300;
inline constexpr OsErr kThreadErrObjectDeleted = 301;
inline constexpr OsErr kThreadErrTimedOut = 303;
inline constexpr OsErr kThreadErrMainThreadOrSentMessage = 350;
inline constexpr OsErr kThreadErrSwitchingDisabled = 351;
inline constexpr OsErr kThreadErrDeadlock = 352;
inline constexpr OsErr kThreadErrBadObject = 353;
inline constexpr OsErr kThreadErrLastRunnable = 354;
inline constexpr OsErr kThreadErrNotOwner = 355;
inline constexpr OsErr kThreadErrCount = 356;
inline constexpr OsErr kThreadErrHeldElsewhere = 357;
inline constexpr OsErr kThreadErrEnded = 358;
inline constexpr OsErr kThreadErrNoStack = 359;

// Fixed-block allocator errors.
inline constexpr OsErr kLocalAllocErrFailed = 200;
inline constexpr OsErr kLocalAllocErrBadBlock = 251;

inline constexpr std::uint32_t kThreadSliceMs = 20;

// Opaque handles: keys in the thread manager's table, never addresses.
// Every call checks the handle and its kind (353); a deleted object's handle
// stays refused after another object took its place.
class OsThread;
class OsMutex;
class OsEvent;

using OsThreadEntry = void (*)(void* parameter);

// The thread starts suspended (osResumeThread). stackSize is a minimum: every
// stack has at least 256 KB and a guard page below it; more than 64 MB is
// refused (359). An exception escaping entry ends the thread quietly.
OsThread* osCreateThread(OsThreadEntry entry, void* parameter, std::uint32_t stackSize,
                         std::uint16_t priority);
OsEvent* osCreateEvent(int signalled);
OsMutex* osCreateMutex(int free);
// object: a thread, mutex or event. A thread deleting itself does not return.
OsErr osDeleteObject(void* object);
OsErr osResumeThread(OsThread* thread);
OsErr osSuspendThread(OsThread* thread);
OsErr osSetThreadPriority(OsThread* thread, std::uint16_t priority);
OsErr osSleep(std::int32_t ms);
void osYield();
OsErr osSwitchToThread(OsThread* thread);
// object: a thread (waits for its end), mutex or event; -1 waits without
// limit. Waits that could never end are refused: 352 without a time-out,
// 303 with one.
OsErr osWaitForObject(void* object, std::int32_t timeoutMs);
OsErr osReleaseMutex(OsMutex* mutex);
// May be called from any Windows thread.
OsErr osSetEvent(OsEvent* event);
OsErr osResetEvent(OsEvent* event);
OsErr osSetObjectName(void* object, const char* name);
OsErr osDisableThreadSwitching();
OsErr osEnableThreadSwitching();
OsThread* osGetCurrentThread();
OsThread* osGetMainThread();
int osIsShuttingDown();
OsErr osGetThreadError();
// Ends every thread but the main one and leaves the manager shutting down.
// Called on the main thread it returns; called on another thread it does
// not: the main thread resumes where it last switched away, its sleep, wait
// or switch returning 0.
void osShutdownThreads();
// Runs the scheduler now (the scheduler's idle task calls it).
void osReschedule(std::uint32_t nowMs);

// ---- Deferred-call locks ----------------------------------------------
// A call posted while its lock is held, or from another Windows thread,
// waits in the lock's queue; the main thread runs the queue in posting
// order when the lock is left, when it retrieves a message, or when the
// scheduler finds no thread to run. One posted on the main thread while the
// lock is free runs at once. A call posted several times runs once per post.
using DeferredProc = void (*)(void* userData);

struct DeferredCall {
  DeferredProc callback = nullptr;
  void* userData = nullptr;
  // Kept by the lock; clients only fill callback and user data.
  std::int32_t postCount = 0;  // posts waiting in the queue
  bool queued = false;
};

struct DeferLockState;  // the queue behind a lock

struct DeferLock {
  DeferLock() = default;
  // Unlinks the lock and drops its queue.
  ~DeferLock();
  DeferLock(const DeferLock&) = delete;
  DeferLock& operator=(const DeferLock&) = delete;

  // Kept by the lock's calls.
  DeferLock* previous = nullptr;
  DeferLock* next = nullptr;
  std::atomic<DeferLockState*> state{nullptr};
};

void osDeferLockInit(DeferLock* lock, int link);
void osDeferLockUnlink(DeferLock* lock);
void osDeferLockEnter(DeferLock* lock);
void osDeferLockLeave(DeferLock* lock);
void osDeferLockPost(DeferLock* lock, DeferredCall* call);
// Drops every queued call without running it.
void osDeferLockDiscard(DeferLock* lock);
// Enters every linked lock, so that no deferred call runs any more.
void osEnterAllDeferLocks();

// ---- Worker threads ----------------------------------------------------
// Runs a blocking call on a Windows thread while the calling cooperative
// thread waits and the others keep running.
using WorkerProc = void (*)(void* userData);

struct WorkerState;

struct WorkerThread {
  WorkerState* state = nullptr;  // made on first use, null before and after osWorkerStop
  // When set, counts each call from its hand-over to the worker until its
  // completion has been posted to the waiting thread (and woken anyone
  // waiting on the count): how a test on a clock that only moves when told
  // lets the calls it started finish before it moves the clock.
  std::atomic<int>* callsInFlight = nullptr;
};

// One call at a time: a second cooperative thread's call waits for the
// first. A null worker or callback gives 353.
OsErr osWorkerCall(WorkerThread* worker, WorkerProc callback, void* userData);
// Waits for the call in progress, if any, to return; a cooperative thread
// still waiting for it is left suspended.
void osWorkerStop(WorkerThread* worker);

// ---- Fixed-block allocator --------------------------------------------
void* osLocalAlloc(std::uint16_t size);
OsErr osLocalFree(void* block);
OsErr osGetLocalAllocError();
