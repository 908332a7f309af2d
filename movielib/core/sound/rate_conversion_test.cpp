#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "core/sound/rate_conversion.h"

namespace movielib::core::sound {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kHalf = kRatioOne / 2;
constexpr std::int32_t kTwo = 2 * kRatioOne;

Bytes Ramp(std::size_t n) {
  Bytes bytes(n);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{10});
  return bytes;
}

Bytes Expand(const Bytes& source, FormatCode code, std::int32_t step, RateConverter& converter) {
  const std::size_t frames = source.size() / FrameBytesOf(code);
  const std::size_t capacity = ExpandedFrameCapacity(frames, step);
  Bytes out(capacity * FrameBytesOf(code));
  const std::size_t written = ExpandSoundFrames(source.data(), frames, out.data(), capacity, code, step, converter);
  out.resize(written * FrameBytesOf(code));
  return out;
}

// Playing at rate 2.0 on a device at the sound's own rate: every second
// frame goes, and a buffer cut anywhere gives what one buffer would.
TEST(DecimateSoundFrames, RateTwoDropsEverySecondFrameAcrossBuffers) {
  Bytes whole = Ramp(10);
  RateConverter one{0};
  whole.resize(DecimateSoundFrames(whole.data(), whole.size(), 1, kHalf, one));
  EXPECT_EQ(whole, (Bytes{10, 12, 14, 16, 18}));

  Bytes first = Ramp(10), second(first.begin() + 3, first.end());
  first.resize(3);
  RateConverter split{0};
  first.resize(DecimateSoundFrames(first.data(), first.size(), 1, kHalf, split));
  second.resize(DecimateSoundFrames(second.data(), second.size(), 1, kHalf, split));
  first.insert(first.end(), second.begin(), second.end());
  EXPECT_EQ(first, whole);
}

TEST(DecimateSoundFrames, KeepsWholeFramesOfFourBytes) {
  Bytes data = Ramp(16);
  RateConverter converter{0};
  data.resize(4 * DecimateSoundFrames(data.data(), 4, 4, kHalf, converter));
  EXPECT_EQ(data, (Bytes{10, 11, 12, 13, 18, 19, 20, 21}));
}

// Rate 0.5: two output frames per source frame, the inserted one the mean
// of its neighbours (or a repeat without interpolation).
TEST(ExpandSoundFrames, RateHalfDoublesEachFrame) {
  const Bytes source{10, 20, 30, 40};
  RateConverter mean{-1, 0x80, true};
  EXPECT_EQ(Expand(source, 0, kTwo, mean), (Bytes{10, 15, 20, 25, 30, 35, 40}));
  RateConverter repeat{-1, 0x80, false};
  EXPECT_EQ(Expand(source, 0, kTwo, repeat), (Bytes{10, 10, 20, 20, 30, 30, 40}));

  // The next buffer carries on from the phase and the last frame.
  EXPECT_EQ(Expand(Bytes{50}, 0, kTwo, mean), (Bytes{45, 50}));
}

TEST(ExpandSoundFrames, SixteenBitMeansPerChannel) {
  auto frames = [](std::initializer_list<std::int16_t> samples) {
    Bytes bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.begin(), bytes.size());
    return bytes;
  };
  RateConverter mono{-1, 0, true};
  EXPECT_EQ(Expand(frames({-100, 300}), 1, kTwo, mono), frames({-100, 100, 300}));

  // Three frames per source frame: 16-bit stereo means each inserted frame
  // from the source frames on either side, not from the frame before it.
  RateConverter stereo{-1, 0, true};
  EXPECT_EQ(Expand(frames({0, 1000, 400, -1000}), 3, 3 * kRatioOne, stereo),
            frames({0, 1000, 200, 0, 200, 0, 400, -1000}));
  RateConverter stereo8{-1, 0, true};
  EXPECT_EQ(Expand(Bytes{0, 100, 80, 20}, 2, 3 * kRatioOne, stereo8), (Bytes{0, 100, 40, 60, 60, 40, 80, 20}));
}

// Over a long sound the ratio holds whatever the step (the start costs an
// expansion at most its step's worth of frames).
TEST(RateConversion, RatiosHoldOverManyBuffers) {
  for (const std::int32_t step : {kRatioOne / 3, kRatioOne * 3 / 4, kRatioOne * 5 / 4, kRatioOne * 7 / 2}) {
    SCOPED_TRACE(step);
    RateConverter converter{0};
    std::size_t out = 0;
    const std::size_t buffers = 50, perBuffer = 997;
    for (std::size_t b = 0; b < buffers; ++b) {
      Bytes data = Ramp(perBuffer);
      out += step < kRatioOne ? DecimateSoundFrames(data.data(), perBuffer, 1, step, converter)
                              : Expand(data, 0, step, converter).size();
    }
    const double expected = static_cast<double>(buffers * perBuffer) * step / kRatioOne;
    EXPECT_NEAR(static_cast<double>(out), expected, 2.0 + static_cast<double>(step) / kRatioOne);
  }
}

TEST(ExpandSoundFrames, NeverWritesPastItsCapacity) {
  const Bytes source = Ramp(8);
  Bytes out(5, 0xEE);
  RateConverter converter{-1};
  EXPECT_EQ(ExpandSoundFrames(source.data(), 8, out.data(), 4, 0, 3 * kRatioOne, converter), 4u);
  EXPECT_EQ(out[4], 0xEE);
}

}  // namespace
}  // namespace movielib::core::sound
