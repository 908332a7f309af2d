#include "audio/drivers/driver_lock.h"

namespace vorlak::audio::drivers {

void DriverLock::Enter() {
  section_.lock();
  ++holds_;
}

void DriverLock::Leave() {
  if (holds_ == 1 && pending_) RunPending();
  --holds_;
  section_.unlock();
}

void DriverLock::PostFeed() {
  pending_ = true;
  if (holds_ != 0) return;
  // The feed itself takes the lock; a feed posted from inside it waits for
  // this one to finish instead of nesting.
  ++holds_;
  RunPending();
  --holds_;
}

void DriverLock::RunPending() {
  while (pending_) {
    pending_ = false;
    if (feed_) feed_();
  }
}

}  // namespace vorlak::audio::drivers
