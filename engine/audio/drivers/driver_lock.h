// The lock of an output driver: a re-entrant critical section around the
// driver's positions, region and device calls, plus a deferred feed. The
// feed (the mixer's callback) runs at once when posted while nobody holds
// the lock through Enter, else when the last such holder leaves, so the
// mixer never has its callback run in the middle of its own change.
#pragma once

#include <functional>
#include <mutex>

#include "platform/lock_order.h"
namespace vorlak::audio::drivers {

class DriverLock {
 public:
  explicit DriverLock(std::function<void()> feed) : feed_(std::move(feed)) {}
  DriverLock(const DriverLock&) = delete;
  DriverLock& operator=(const DriverLock&) = delete;

  // The mixer's hold: the critical section and the deferred feed.
  void Enter();
  // Runs the feeds posted meanwhile when this is the last hold.
  void Leave();

  // The critical section alone, for the driver's own calls and its feeder.
  platform::RankedRecursiveMutex& section() { return section_; }

  // With the section held: runs the feed now, or when the last hold leaves.
  void PostFeed();

 private:
  void RunPending();

  std::function<void()> feed_;
  platform::RankedRecursiveMutex section_{platform::LockRank::kEngineAudioDriver};
  int holds_ = 0;        // Enter without Leave, with the section held
  bool pending_ = false;
};

}  // namespace vorlak::audio::drivers
