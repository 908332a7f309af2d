#include "core/sound/rate_conversion.h"

#include <cstring>

namespace movielib::core::sound {
namespace {

std::uint32_t LoadFrame(const std::uint8_t* at, std::uint32_t frameBytes) {
  std::uint32_t frame = 0;
  std::memcpy(&frame, at, frameBytes);
  return frame;
}

void StoreFrame(std::uint8_t* at, std::uint32_t frame, std::uint32_t frameBytes) {
  std::memcpy(at, &frame, frameBytes);
}

// The mean of two frames channel by channel: unsigned (a + b) / 2 for 8-bit
// samples, (a >> 1) + (b >> 1) for signed 16-bit ones.
std::uint32_t MeanFrame(std::uint32_t a, std::uint32_t b, FormatCode code) {
  const int channels = IsStereo(code) ? 2 : 1;
  std::uint32_t mean = 0;
  for (int c = 0; c < channels; ++c) {
    if (Is16Bit(code)) {
      const int shift = 16 * c;
      const auto x = static_cast<std::int16_t>(a >> shift);
      const auto y = static_cast<std::int16_t>(b >> shift);
      mean |= static_cast<std::uint32_t>(static_cast<std::uint16_t>((x >> 1) + (y >> 1))) << shift;
    } else {
      const int shift = 8 * c;
      mean |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
    }
  }
  return mean;
}

}  // namespace

std::size_t DecimateSoundFrames(std::uint8_t* data, std::size_t frames, std::uint32_t frameBytes, std::int32_t step,
                                RateConverter& converter) {
  if (frameBytes != 1 && frameBytes != 2 && frameBytes != 4) return frames;
  std::int64_t phase = converter.phase < 0 ? 0 : converter.phase;
  std::size_t kept = 0;
  for (std::size_t f = 0; f < frames; ++f) {
    if (phase >= step) {
      phase -= step;
      continue;
    }
    if (kept != f) std::memmove(data + kept * frameBytes, data + f * frameBytes, frameBytes);
    ++kept;
    phase += kRatioOne - step;
  }
  converter.phase = static_cast<std::int32_t>(phase);
  return kept;
}

std::size_t ExpandedFrameCapacity(std::size_t frames, std::int32_t step) {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(frames) * static_cast<std::uint32_t>(step)) >> 24) + 2;
}

std::size_t ExpandSoundFrames(const std::uint8_t* source, std::size_t frames, std::uint8_t* out, std::size_t capacity,
                              FormatCode code, std::int32_t step, RateConverter& converter) {
  const std::uint32_t frameBytes = FrameBytesOf(code);
  // Only 16-bit stereo means its inserted frames from the source frames on
  // either side rather than from the last frame written.
  const bool meanOfSources = Is16Bit(code) && IsStereo(code);
  std::int64_t phase = converter.phase == -1 ? std::int64_t{step} - kRatioOne : converter.phase;
  std::uint32_t last = converter.lastFrame;
  std::uint32_t previousSource = last;
  std::size_t written = 0;
  for (std::size_t f = 0; f < frames && written < capacity; ++f) {
    const std::uint32_t next = LoadFrame(source + f * frameBytes, frameBytes);
    while (phase >= step && written < capacity) {
      if (converter.interpolate) last = MeanFrame(meanOfSources ? previousSource : last, next, code);
      StoreFrame(out + written * frameBytes, last, frameBytes);
      ++written;
      phase -= kRatioOne;
    }
    if (written == capacity) break;
    StoreFrame(out + written * frameBytes, next, frameBytes);
    ++written;
    last = previousSource = next;
    phase += std::int64_t{step} - kRatioOne;
  }
  converter.phase = static_cast<std::int32_t>(phase);
  converter.lastFrame = last;
  return written;
}

}  // namespace movielib::core::sound
