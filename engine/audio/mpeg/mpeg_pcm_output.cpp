/*
 * Converts synthesis floats to interleaved PCM. RoutingCode::From splits one byte into a
 * one-channel and a two-channel Routing; WritePcm picks the sample type, and Write fills each
 * output channel from its source through that type's Converter, adding every clipped sample to a
 * count it returns. The exported single-sample functions wrap the same helpers the loops use.
 */
#include "audio/mpeg/mpeg_pcm_output.h"

#include <algorithm>

namespace vorlak::audio::mpeg {

namespace {

// Written without branches so that the per-frame loops vectorise: the
// value is rounded half away from zero, the clip is counted when the
// rounded value leaves 16 bits, and the clamp happens before the integer
// conversion so that conversion is always defined.
inline std::int16_t Round16(float value, std::uint32_t& clipped) {
  // 1234.5 becomes 1235.0 and converts to 1235; -0.49 becomes -0.99 and truncates to 0.
  const float rounded = value + (value > 0.0f ? 0.5f : -0.5f);
  // 32767.5 rounds to 32768 and counts; 32767.4 rounds to 32767.9, which is not counted and clamps
  // to 32767.
  clipped += static_cast<std::uint32_t>(rounded >= 32768.0f) + static_cast<std::uint32_t>(rounded <= -32769.0f);
  return static_cast<std::int16_t>(static_cast<std::int32_t>(std::min(std::max(rounded, -32768.0f), 32767.0f)));
}

// The mean: the sum rounded the same way, then halved by an arithmetic
// shift (halves go down), clipped to 16 bits.
inline std::int16_t RoundMean16(float a, float b, std::uint32_t& clipped) {
  const float sum = a + b;
  // Clamping at +-70000 keeps the conversion defined while an overflowing mean still lands outside
  // 16 bits, e.g. 80000 halves to 35000.
  const float rounded = std::min(std::max(sum + (sum > 0.0f ? 0.5f : -0.5f), -70000.0f), 70000.0f);
  // 1 + 2 rounds to 3 and gives 1; -1 + -2 rounds to -3 and gives -2; 0.3 + 0.2 rounds to 1 and
  // halves to 0.
  const std::int32_t half = static_cast<std::int32_t>(rounded) >> 1;
  clipped += static_cast<std::uint32_t>(half > 32767) + static_cast<std::uint32_t>(half < -32768);
  return static_cast<std::int16_t>(std::min(std::max(half, -32768), 32767));
}

// Truncates toward zero; values far outside 16 bits are held where the
// conversion is defined (they clip anyway).
inline std::int32_t Truncate(float value) {
  return static_cast<std::int32_t>(std::min(std::max(value, -1.0e6f), 1.0e6f));
}

inline std::uint8_t Round8(float value, std::uint32_t& clipped) {
  const std::int32_t v = Truncate(value);
  clipped += static_cast<std::uint32_t>(v > 0x7FFF) + static_cast<std::uint32_t>(v < -0x8000);
  // Shifting by 8 keeps the high byte of the signed value and adding 128 offsets it to unsigned:
  // 256 gives 129, and -1 >> 8 = -1 gives 127.
  return static_cast<std::uint8_t>((std::min(std::max(v, -0x8000), 0x7FFF) >> 8) + 128);
}

// The mean of two 8-bit samples: the truncated values summed, clipped at
// +-0x10000, shifted right by 9.
inline std::uint8_t RoundMean8(float a, float b, std::uint32_t& clipped) {
  const std::int32_t sum = Truncate(a) + Truncate(b);
  clipped += static_cast<std::uint32_t>(sum > 0xFFFF) + static_cast<std::uint32_t>(sum < -0x10000);
  // The sum spans twice the 16-bit range, so shifting by 9 halves it and takes the high byte: 512
  // + 512 = 1024 gives 2, so 130.
  return static_cast<std::uint8_t>((std::min(std::max(sum, -0x10000), 0xFFFF) >> 9) + 128);
}

// Bits 5-7: 4 gives one output, 7 the channel on both sides, 5 left only with right silent, 3
// right only.
std::optional<Routing> MonoRouting(int code) {
  switch (code) {
    case 4: return Routing{1, {ChannelSource::kFirst, ChannelSource::kSilent}};
    case 7: return Routing{2, {ChannelSource::kFirst, ChannelSource::kFirst}};
    case 5: return Routing{2, {ChannelSource::kFirst, ChannelSource::kSilent}};
    case 3: return Routing{2, {ChannelSource::kSilent, ChannelSource::kFirst}};
    default: return std::nullopt;
  }
}

// Bits 0-4: 4 gives the first channel alone, 16 the second alone, 20 their mean, 13 stereo as is,
// 19 swapped.
std::optional<Routing> StereoRouting(int code) {
  switch (code) {
    case 4: return Routing{1, {ChannelSource::kFirst, ChannelSource::kSilent}};
    case 16: return Routing{1, {ChannelSource::kSecond, ChannelSource::kSilent}};
    case 20: return Routing{1, {ChannelSource::kMean, ChannelSource::kSilent}};
    case 13: return Routing{2, {ChannelSource::kFirst, ChannelSource::kSecond}};
    case 19: return Routing{2, {ChannelSource::kSecond, ChannelSource::kFirst}};
    default: return std::nullopt;
  }
}

template <typename Sample>
struct Converter;

template <>
struct Converter<std::int16_t> {
  static constexpr std::int16_t kSilence = 0;
  static std::int16_t One(float value, std::uint32_t& clipped) { return Round16(value, clipped); }
  static std::int16_t Mean(float a, float b, std::uint32_t& clipped) { return RoundMean16(a, b, clipped); }
};

template <>
struct Converter<std::uint8_t> {
  // 128 is the midpoint of unsigned 8-bit samples, where 0 is in signed 16-bit.
  static constexpr std::uint8_t kSilence = 128;
  static std::uint8_t One(float value, std::uint32_t& clipped) { return Round8(value, clipped); }
  static std::uint8_t Mean(float a, float b, std::uint32_t& clipped) { return RoundMean8(a, b, clipped); }
};

template <typename Sample>
std::uint32_t Write(const Routing& routing, const float* first, const float* second, int count, Sample* output) {
  using Convert = Converter<Sample>;
  std::uint32_t clipped = 0;
  const int stride = routing.outputs;
  // Exactly first then second takes one interleaved pass; any other routing writes each output
  // channel in turn at the stride.
  if (stride == 2 && routing.source[0] == ChannelSource::kFirst && routing.source[1] == ChannelSource::kSecond) {
    // Plain stereo, the usual case: both channels in one pass.
    for (int i = 0; i < count; ++i) {
      output[2 * i] = Convert::One(first[i], clipped);
      output[2 * i + 1] = Convert::One(second[i], clipped);
    }
    return clipped;
  }
  for (int channel = 0; channel < stride; ++channel) {
    Sample* out = output + channel;
    switch (routing.source[channel]) {
      case ChannelSource::kFirst:
        for (int i = 0; i < count; ++i) out[i * stride] = Convert::One(first[i], clipped);
        break;
      case ChannelSource::kSecond:
        for (int i = 0; i < count; ++i) out[i * stride] = Convert::One(second[i], clipped);
        break;
      case ChannelSource::kMean:
        for (int i = 0; i < count; ++i) out[i * stride] = Convert::Mean(first[i], second[i], clipped);
        break;
      case ChannelSource::kSilent:
        // Silent channels are written too, so every sample of the output frames is overwritten.
        for (int i = 0; i < count; ++i) out[i * stride] = Convert::kSilence;
        break;
    }
  }
  return clipped;
}

}  // namespace

std::optional<RoutingCode> RoutingCode::From(std::uint8_t code) {
  const std::optional<Routing> mono = MonoRouting(code >> 5);
  const std::optional<Routing> stereo = StereoRouting(code & 0x1F);
  // Equal output counts let Outputs report mono_.outputs for either stream; 0x8D pairs a
  // one-output mono code with a two-output stereo code and is refused.
  if (!mono || !stereo || mono->outputs != stereo->outputs) return std::nullopt;
  RoutingCode routing;
  routing.mono_ = *mono;
  routing.stereo_ = *stereo;
  return routing;
}

std::int16_t ToPcm16(float value, std::uint32_t& clipped) { return Round16(value, clipped); }
std::int16_t MeanToPcm16(float a, float b, std::uint32_t& clipped) { return RoundMean16(a, b, clipped); }
std::uint8_t ToPcm8(float value, std::uint32_t& clipped) { return Round8(value, clipped); }
std::uint8_t MeanToPcm8(float a, float b, std::uint32_t& clipped) { return RoundMean8(a, b, clipped); }

std::uint32_t WritePcm(const Routing& routing, bool sixteenBit, const float* first, const float* second, int count,
                       void* output) {
  // output must hold count times routing.outputs samples of the chosen size.
  if (sixteenBit) return Write(routing, first, second, count, static_cast<std::int16_t*>(output));
  return Write(routing, first, second, count, static_cast<std::uint8_t*>(output));
}

}  // namespace vorlak::audio::mpeg
