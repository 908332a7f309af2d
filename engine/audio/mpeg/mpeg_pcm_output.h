// Turns the synthesis output (floating point at 16-bit scale, one array per
// stream channel) into the caller's PCM frames: 16-bit signed or 8-bit
// unsigned, one or two output channels, routed by the routing code, with
// every clipped sample counted.
#pragma once

#include <cstdint>
#include <optional>

namespace vorlak::audio::mpeg {

// What feeds one output channel.
enum class ChannelSource : std::uint8_t { kFirst, kSecond, kMean, kSilent };

struct Routing {
  int outputs = 0;  // output channels
  ChannelSource source[2] = {ChannelSource::kSilent, ChannelSource::kSilent};
};

// The routing code: bits 5-7 route one-channel streams, bits 0-4
// two-channel streams; both halves must give the same number of outputs.
class RoutingCode {
 public:
  static std::optional<RoutingCode> From(std::uint8_t code);
  int Outputs() const { return mono_.outputs; }
  const Routing& For(int streamChannels) const { return streamChannels == 1 ? mono_ : stereo_; }

 private:
  Routing mono_;
  Routing stereo_;
};

inline constexpr std::uint8_t kRouteToMono = 0x94;   // mono as is, stereo as the mean
inline constexpr std::uint8_t kRouteToStereo = 0xED; // mono on both sides, stereo as is

// Writes count frames of the channels (second may equal first for a mono
// stream) to output in the routing's layout; sixteenBit chooses the sample
// size. Returns the number of samples clipped.
std::uint32_t WritePcm(const Routing& routing, bool sixteenBit, const float* first, const float* second, int count,
                       void* output);

// The single-sample conversions, for tests of their rounding.
std::int16_t ToPcm16(float value, std::uint32_t& clipped);
std::int16_t MeanToPcm16(float a, float b, std::uint32_t& clipped);
std::uint8_t ToPcm8(float value, std::uint32_t& clipped);
std::uint8_t MeanToPcm8(float a, float b, std::uint32_t& clipped);

}  // namespace vorlak::audio::mpeg
