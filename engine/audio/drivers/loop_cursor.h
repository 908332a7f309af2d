// Follows the play cursor of a looping buffer into a frame count that only
// grows. The count is what the cursor moved; the cursor alone cannot show
// how often the buffer went round between two readings, and a reader held
// up for longer than one pass would lose whole passes. The clock settles
// those, but only when the cursor stands where they would have brought it:
// a cursor that stood still (the whole process, device and all, was held
// up) or that lags far behind the clock did not play what the clock says,
// and no pass is counted that nobody heard.
#pragma once

#include <cstdint>

namespace vorlak::audio::drivers {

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
    cursor_ = cursor;
    nowMs_ = nowMs;
    return moved + HiddenPasses(moved, elapsedMs * rate_ / 1000) * bufferFrames_;
  }

 private:
  // Whole passes the clock says were played beyond the cursor's move, when
  // the cursor agrees with it; 0 otherwise.
  std::uint64_t HiddenPasses(std::uint64_t moved, std::uint64_t clockFrames) const {
    if (moved == 0 || clockFrames <= moved) return 0;
    const std::uint64_t beyond = clockFrames - moved;
    const std::uint64_t passes = (beyond + bufferFrames_ / 2) / bufferFrames_;
    const std::uint64_t whole = passes * bufferFrames_;
    const std::uint64_t off = beyond > whole ? beyond - whole : whole - beyond;
    // The cursor moves in the output's steps and the clock in milliseconds:
    // agreement is within an eighth of a pass.
    return off <= bufferFrames_ / 8 ? passes : 0;
  }

  std::uint32_t bufferFrames_ = 0;
  std::uint32_t rate_ = 0;
  std::uint32_t cursor_ = 0;
  std::uint32_t nowMs_ = 0;
};

}  // namespace vorlak::audio::drivers
