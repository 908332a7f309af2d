// Follows the play cursor of a looping buffer into a frame count that only
// grows. The cursor alone cannot tell how often the buffer went round
// between two readings, and a reader held up for longer than one pass
// would lose whole passes; the clock tells how many frames at least played
// meanwhile, and the whole passes that the cursor's move leaves out of
// that are counted too.
#pragma once

#include <cstdint>

namespace vorlak::drivers {

class LoopCursor {
 public:
  // The buffer starts (or starts again) with its cursor there, at that time.
  void Restart(std::uint32_t bufferFrames, std::uint32_t framesPerSecond, std::uint32_t cursor,
               std::uint32_t nowMs) {
    bufferFrames_ = bufferFrames;
    rate_ = framesPerSecond;
    cursor_ = cursor;
    nowMs_ = nowMs;
  }
  // From now on the clock counts (the buffer plays).
  void Playing(std::uint32_t nowMs) { nowMs_ = nowMs; }

  // The frames the cursor has moved since the last reading.
  std::uint64_t Advance(std::uint32_t cursor, std::uint32_t nowMs) {
    if (bufferFrames_ == 0) return 0;
    cursor %= bufferFrames_;
    const std::uint64_t moved = (cursor + bufferFrames_ - cursor_) % bufferFrames_;
    // The clock wraps round at 2^32 ms like the system's.
    const std::uint64_t elapsedMs = static_cast<std::uint32_t>(nowMs - nowMs_);
    const std::uint64_t clockFrames = elapsedMs * rate_ / 1000;
    std::uint64_t passes = 0;
    // Rounded to the nearest pass, so that the cursor's steps and the
    // clock's granularity never make up a pass.
    if (clockFrames > moved) passes = (clockFrames - moved + bufferFrames_ / 2) / bufferFrames_;
    cursor_ = cursor;
    nowMs_ = nowMs;
    return moved + passes * bufferFrames_;
  }

 private:
  std::uint32_t bufferFrames_ = 0;
  std::uint32_t rate_ = 0;
  std::uint32_t cursor_ = 0;
  std::uint32_t nowMs_ = 0;
};

}  // namespace vorlak::drivers
