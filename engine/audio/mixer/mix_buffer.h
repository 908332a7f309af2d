// A prepared wave header as the mixer keeps it: the caller's WAVEHDR with
// its place on the device's timeline, in output frames.
#pragma once

#include <algorithm>
#include <cstdint>

#include "audio/mixer/output_driver.h"
#include "win/winmm.h"

namespace vorlak::audio::mixer {

struct MixBuffer {
  WAVEHDR* header = nullptr;
  MixBuffer* next = nullptr;  // newer
  MixBuffer* previous = nullptr;
  const std::uint8_t* data = nullptr;
  Frame frames = 0;  // source frames
  Frame length = 0;  // output frames of one pass
  Frame start = 0;   // output frame at which the first pass starts
  Frame end = 0;     // output frame after the last pass

  // Set on every buffer of a loop that plays more than once.
  std::uint32_t extraPasses = 0;  // passes after the first
  MixBuffer* loopBegin = nullptr;
  bool closesLoop = false;  // the loop's last buffer
  Frame loopFrames = 0;     // source frames of one pass of the loop
  Frame loopLength = 0;     // output frames of one pass of the loop
  Frame loopStart = 0;
  Frame loopTotal = 0;
  std::uint32_t passesDone = 0;  // passes this buffer has been counted for
  bool queued = false;

  bool looping() const { return extraPasses != 0; }
  // The start of the pass of this buffer that contains or precedes the
  // position (its first pass for a position before the loop).
  Frame PassBase(Frame position) const {
    if (!looping() || position < loopStart) return start;
    const Frame pass = (position - loopStart) / loopLength;
    return start + std::min<Frame>(pass, extraPasses) * loopLength;
  }
};

}  // namespace vorlak::audio::mixer
