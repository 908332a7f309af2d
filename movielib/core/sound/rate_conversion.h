// Rate conversion by dropping and repeating sample frames: a sound plays at
// another rate than its own, or on a device that runs at another rate, by
// keeping `step` output frames for every source frame (8.24, 1.0 =
// kRatioOne). The phase carries over from buffer to buffer, so a sound cut
// into buffers converts as if it were one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/sound/sound_formats.h"

namespace movielib::core::sound {

struct RateConverter {
  std::int32_t phase = -1;      // 8.24; -1: start again
  std::uint32_t lastFrame = 0;  // the last frame output, its bytes as stored
  bool interpolate = true;      // inserted frames are means, not repeats
};

// step below 1.0: drops frames in place (frames of 1, 2 or 4 bytes; other
// sizes stay as they are). Answers the frames kept.
std::size_t DecimateSoundFrames(std::uint8_t* data, std::size_t frames, std::uint32_t frameBytes, std::int32_t step,
                                RateConverter& converter);

// The most frames expanding `frames` source frames by step can give.
std::size_t ExpandedFrameCapacity(std::size_t frames, std::int32_t step);

// step above 1.0: writes the source frames and the frames inserted between
// them into `out`, never more than `capacity` frames. Inserted frames repeat
// the last frame, or with interpolate are the mean of the last frame and the
// next source frame (16-bit stereo: of the source frames either side).
// Answers the frames written.
std::size_t ExpandSoundFrames(const std::uint8_t* source, std::size_t frames, std::uint8_t* out, std::size_t capacity,
                              FormatCode code, std::int32_t step, RateConverter& converter);

}  // namespace movielib::core::sound
