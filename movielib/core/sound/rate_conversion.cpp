/*
 * Converts sample rates by whole frames. Decimate packs the kept frames toward the front of the
 * same buffer. Expand copies source frames into a second buffer and inserts frames before them.
 * Both advance an 8.24 phase held in the caller's RateConverter, so the next buffer carries on
 * where this one stopped. The two public functions pick a template instance by frame size or
 * format code, and ExpandedFrameCapacity sizes the output that Expand needs.
 */
#include "core/sound/rate_conversion.h"

#include <cstring>

namespace movielib::core::sound {
namespace {

// Frames move as whole words of their own size, so no copy of a frame is a
// call.
template <std::uint32_t kFrameBytes>
std::uint32_t LoadFrame(const std::uint8_t* at) {
  // Starting from zero leaves the unused bytes of the word zero for frames under four bytes; load
  // and store copy the same leading bytes, so a round trip keeps the frame intact.
  std::uint32_t frame = 0;
  std::memcpy(&frame, at, kFrameBytes);
  return frame;
}

template <std::uint32_t kFrameBytes>
void StoreFrame(std::uint8_t* at, std::uint32_t frame) {
  std::memcpy(at, &frame, kFrameBytes);
}

// The mean of two frames channel by channel: unsigned (a + b) / 2 for 8-bit
// samples, (a >> 1) + (b >> 1) for signed 16-bit ones.
template <FormatCode kCode>
std::uint32_t MeanFrame(std::uint32_t a, std::uint32_t b) {
  // For 16-bit samples each channel is halved before the add, so two full-scale samples cannot
  // overflow: -100 and 300 give -50 + 150 = 100. For 8-bit samples the unsigned sum is halved: 10
  // and 20 give 15.
  constexpr int kChannels = IsStereo(kCode) ? 2 : 1;
  std::uint32_t mean = 0;
  for (int c = 0; c < kChannels; ++c) {
    if constexpr (Is16Bit(kCode)) {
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

template <std::uint32_t kFrameBytes>
std::size_t Decimate(std::uint8_t* data, std::size_t frames, std::int32_t step, RateConverter& converter) {
  // A negative phase, such as the -1 of a fresh converter, starts at zero, so with a positive step
  // the first frame is kept.
  std::int64_t phase = converter.phase < 0 ? 0 : converter.phase;
  std::size_t kept = 0;
  for (std::size_t f = 0; f < frames; ++f) {
    // With step 0.5 from phase 0, frame 0 is kept and the phase becomes 0.5. Frame 1 is then
    // dropped and the phase returns to 0, so every second frame survives.
    if (phase >= step) {
      phase -= step;
      continue;
    }
    // kept never exceeds f, so each write lands at or behind the frame being read and the packing
    // works within one buffer.
    StoreFrame<kFrameBytes>(data + kept * kFrameBytes, LoadFrame<kFrameBytes>(data + f * kFrameBytes));
    ++kept;
    phase += kRatioOne - step;
  }
  // Saving the phase makes a buffer cut anywhere drop the same frames as one long buffer would.
  converter.phase = static_cast<std::int32_t>(phase);
  return kept;
}

template <FormatCode kCode>
std::size_t Expand(const std::uint8_t* source, std::size_t frames, std::uint8_t* out, std::size_t capacity,
                   std::int32_t step, RateConverter& converter) {
  constexpr std::uint32_t kFrameBytes = FrameBytesOf(kCode);
  // Only 16-bit stereo means its inserted frames from the source frames on
  // either side rather than from the last frame written.
  constexpr bool kMeanOfSources = Is16Bit(kCode) && IsStereo(kCode);
  // A fresh converter starts one advance short of step, so nothing is inserted before the first
  // source frame. With step 2.0 and the 8-bit source 10, 20, 30, 40, phase 1.0 writes 10 and rises
  // to 2.0. Each later frame then inserts one mean (15, 25, 35) and falls back to 1.0, which gives
  // seven frames.
  std::int64_t phase = converter.phase == -1 ? std::int64_t{step} - kRatioOne : converter.phase;
  std::uint32_t last = converter.lastFrame;
  std::uint32_t previousSource = last;
  std::size_t written = 0;
  for (std::size_t f = 0; f < frames && written < capacity; ++f) {
    const std::uint32_t next = LoadFrame<kFrameBytes>(source + f * kFrameBytes);
    while (phase >= step && written < capacity) {
      // In 16-bit stereo every insert between two source frames is the same mean. In the other
      // formats each insert is the mean of the previous insert and next: in 8-bit stereo with step
      // 3.0, {0,100} then {80,20} inserts {40,60} and then {60,40}.
      if (converter.interpolate) last = MeanFrame<kCode>(kMeanOfSources ? previousSource : last, next);
      StoreFrame<kFrameBytes>(out + written * kFrameBytes, last);
      ++written;
      phase -= kRatioOne;
    }
    // When capacity is reached among the inserts, the source frame is not written and the phase
    // and last frame are saved as they stand.
    if (written == capacity) break;
    StoreFrame<kFrameBytes>(out + written * kFrameBytes, next);
    ++written;
    last = previousSource = next;
    // Each source frame adds step - 1.0 to the phase and each insert takes 1.0 back, so over a
    // long run step output frames come out per source frame.
    phase += std::int64_t{step} - kRatioOne;
  }
  converter.phase = static_cast<std::int32_t>(phase);
  converter.lastFrame = last;
  return written;
}

}  // namespace

std::size_t DecimateSoundFrames(std::uint8_t* data, std::size_t frames, std::uint32_t frameBytes, std::int32_t step,
                                RateConverter& converter) {
  switch (frameBytes) {
    case 1:
      return Decimate<1>(data, frames, step, converter);
    case 2:
      return Decimate<2>(data, frames, step, converter);
    case 4:
      return Decimate<4>(data, frames, step, converter);
    default:
      // Frame sizes other than 1, 2 or 4 leave the buffer untouched and report every frame as
      // kept.
      return frames;
  }
}

std::size_t ExpandedFrameCapacity(std::size_t frames, std::int32_t step) {
  // Multiplies frames by the 8.24 step, shifts down to whole frames and adds two: 4 frames at step
  // 2.0 give 8 + 2 = 10.
  return static_cast<std::size_t>((static_cast<std::uint64_t>(frames) * static_cast<std::uint32_t>(step)) >> 24) + 2;
}

std::size_t ExpandSoundFrames(const std::uint8_t* source, std::size_t frames, std::uint8_t* out, std::size_t capacity,
                              FormatCode code, std::int32_t step, RateConverter& converter) {
  // Only the low two bits choose the instance, and any code with both bits set falls to Expand<3>.
  switch (code & 3) {
    case 0:
      return Expand<0>(source, frames, out, capacity, step, converter);
    case 1:
      return Expand<1>(source, frames, out, capacity, step, converter);
    case 2:
      return Expand<2>(source, frames, out, capacity, step, converter);
    default:
      return Expand<3>(source, frames, out, capacity, step, converter);
  }
}

}  // namespace movielib::core::sound
