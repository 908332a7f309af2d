// The library's one lock: every API selector but one runs inside it, and a
// routine that calls the API again on the same thread takes it again.
#pragma once

#include "platform/lock_order.h"

namespace cincore {

// A recursive lock that holds nothing on the heap: it lives in the library's
// state, which is never destroyed (core_state.cpp).
class ApiLock {
 public:
  ApiLock() = default;
  ApiLock(const ApiLock&) = delete;
  ApiLock& operator=(const ApiLock&) = delete;

  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }

 private:
  platform::RankedRecursiveMutex mutex_{platform::LockRank::kMovieApi};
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
