// How deferred calls reach the main Windows thread. Once routing is on, a
// call posted from any other Windows thread waits in its lock's queue; the
// poster wakes the main thread (a WM_NULL message and the scheduler's wake
// event), which runs the queue in posting order.
#pragma once

#include <cstdint>

#include "os/threads/os_lock_holds.h"
#include "os/threads/os_threads.h"

namespace vorlak::threads {

// From then on only this Windows thread runs queued calls. False when the
// wake event cannot be made.
bool StartDeferredRouting(DWORD mainThreadId);
// Back to running calls on whichever thread leaves the lock last.
void StopDeferredRouting();

// Runs the queues of free locks that calls were posted to from other
// Windows threads. True when any call ran. Main thread only.
bool RunPostedDeferredCalls();
// Blocks until a call is posted from another Windows thread or the time is
// up (INFINITE waits without limit).
void WaitForDeferredPost(DWORD timeoutMs);

// Posts the call that resolve(context) answers, with the lock's queue held
// while it answers: a record that is checked there cannot be freed (and its
// queued calls dropped) between the check and the queueing. False, and
// nothing posted, when resolve answers null.
using DeferredCallResolver = DeferredCall* (*)(void* context);
bool PostResolvedDeferredCall(DeferLock* lock, DeferredCallResolver resolve, void* context);

// Takes every queued post of the call off the lock's queue, so that its
// record can be freed.
void DropDeferredCall(DeferLock* lock, DeferredCall* call);

// Returns once no poster on another Windows thread is inside
// PostResolvedDeferredCall for this lock.
void FenceDeferredPosts(DeferLock* lock);

// True while a deferred call runs on the calling Windows thread. A
// cooperative thread must not end inside one: the call's caller (which holds
// the lock being run) would never be returned to.
bool InsideDeferredCall();

}  // namespace vorlak::threads
