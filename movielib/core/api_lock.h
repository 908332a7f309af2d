// The library's one lock: every API selector but one runs inside it, and a
// routine that calls the API again on the same thread takes it again.
#pragma once

#include "win/kernel.h"

namespace cincore {

class ApiLock {
 public:
  ApiLock() { InitializeCriticalSection(&section_); }
  ~ApiLock() { DeleteCriticalSection(&section_); }
  ApiLock(const ApiLock&) = delete;
  ApiLock& operator=(const ApiLock&) = delete;

  void Enter() { EnterCriticalSection(&section_); }
  void Leave() { LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

ApiLock& TheApiLock();

// Holds the lock for a scope (the library's own start and stop).
class HeldApiLock {
 public:
  HeldApiLock() { TheApiLock().Enter(); }
  ~HeldApiLock() { TheApiLock().Leave(); }
  HeldApiLock(const HeldApiLock&) = delete;
  HeldApiLock& operator=(const HeldApiLock&) = delete;
};

}  // namespace cincore
