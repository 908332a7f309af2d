// The OS manager's locks held for a scope.
#pragma once

#include "os/threads/os_threads.h"
#include "platform/lock_order.h"

namespace vorlak::threads {

// A free mutex of the program's own, with its place in the lock order;
// osCreateMutex makes a client's (platform/lock_order.h says how the two
// are checked).
OsMutex* CreateRankedMutex(platform::LockRank rank);

// An OS mutex, waited for without limit; a null mutex holds nothing.
class MutexHold {
 public:
  explicit MutexHold(OsMutex* mutex) : mutex_(mutex), error_(mutex != nullptr ? osWaitForObject(mutex, -1) : 0) {}
  ~MutexHold() {
    if (mutex_ != nullptr && error_ == 0) osReleaseMutex(mutex_);
  }
  MutexHold(const MutexHold&) = delete;
  MutexHold& operator=(const MutexHold&) = delete;
  // 0 when held; the thread manager's error otherwise.
  OsErr error() const { return error_; }

 private:
  OsMutex* mutex_;
  OsErr error_;
};

// A deferred-call lock: calls posted to it meanwhile wait until it is left.
class DeferLockHold {
 public:
  explicit DeferLockHold(DeferLock& lock) : lock_(lock) { osDeferLockEnter(&lock_); }
  ~DeferLockHold() { osDeferLockLeave(&lock_); }
  DeferLockHold(const DeferLockHold&) = delete;
  DeferLockHold& operator=(const DeferLockHold&) = delete;

 private:
  DeferLock& lock_;
};

}  // namespace vorlak::threads
