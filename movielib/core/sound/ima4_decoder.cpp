#include "core/sound/ima4_decoder.h"

#include <algorithm>
#include <cstring>

namespace movielib::core::sound {
namespace {

constexpr std::array<std::int32_t, kIma4StepCount> kSteps{
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr std::array<int, 8> kIndexSteps{-1, -1, -1, -1, 2, 4, 6, 8};

// Per step index and code: the difference the code adds and the index that
// follows, worked out once so the inner loop only looks them up.
struct CodeTables {
  std::array<std::int32_t, kIma4StepCount * 16> difference{};
  std::array<std::uint8_t, kIma4StepCount * 16> nextIndex{};
};

constexpr CodeTables MakeCodeTables() {
  CodeTables tables;
  for (int index = 0; index < kIma4StepCount; ++index) {
    const std::int32_t step = kSteps[index];
    for (int code = 0; code < 16; ++code) {
      std::int32_t diff = step >> 3;
      if ((code & 4) != 0) diff += step;
      if ((code & 2) != 0) diff += step >> 1;
      if ((code & 1) != 0) diff += step >> 2;
      tables.difference[index * 16 + code] = (code & 8) != 0 ? -diff : diff;
      tables.nextIndex[index * 16 + code] =
          static_cast<std::uint8_t>(std::clamp(index + kIndexSteps[code & 7], 0, kIma4StepCount - 1));
    }
  }
  return tables;
}

constexpr CodeTables kTables = MakeCodeTables();

template <bool kSixteenBit>
void DecodeChannel(ImaChannel& channel, const std::uint8_t* packet, std::size_t packets, std::size_t packetStride,
                   std::uint8_t* out, std::size_t frameStride) {
  const auto header = static_cast<std::uint16_t>(packet[0] << 8 | packet[1]);
  const std::int32_t predictor = static_cast<std::int16_t>(header & 0xFF80);
  const auto index = static_cast<std::int16_t>(std::min(header & 0x7F, kIma4StepCount - 1));
  if (index != channel.index || predictor - channel.predictor >= 128 || channel.predictor - predictor >= 128) {
    channel.predictor = predictor;
    channel.index = index;
  }
  std::int32_t sample = channel.predictor;
  unsigned row = static_cast<unsigned>(channel.index) * 16;
  const auto put = [&](unsigned code) {
    sample = std::clamp(sample + kTables.difference[row + code], -32768, 32767);
    row = kTables.nextIndex[row + code] * 16u;
    if constexpr (kSixteenBit) {
      const auto value = static_cast<std::int16_t>(sample);
      std::memcpy(out, &value, sizeof value);
    } else {
      out[0] = static_cast<std::uint8_t>(sample >> 8);
    }
    out += frameStride;
  };
  for (std::size_t p = 0; p < packets; ++p, packet += packetStride) {
    for (std::size_t i = 2; i < kIma4PacketBytes; ++i) {
      put(packet[i] & 0xFu);
      put(packet[i] >> 4);
    }
  }
  channel.predictor = sample;
  channel.index = static_cast<std::int16_t>(row / 16);
}

}  // namespace

std::int32_t Ima4Step(int index) { return kSteps[static_cast<std::size_t>(std::clamp(index, 0, kIma4StepCount - 1))]; }

void DecodeIma4(ImaState& state, std::uint16_t channels, const std::uint8_t* source, std::size_t packets,
                std::uint8_t* out, bool sixteenBitOutput) {
  if (!state.initialised) {
    state.mode = static_cast<std::uint16_t>(ImaState::kPackets | (channels == 2 ? ImaState::kStereo : 0));
    state.initialised = true;
  }
  state.mode = static_cast<std::uint16_t>((state.mode & ~ImaState::kSixteenBitOutput) |
                                          (sixteenBitOutput ? ImaState::kSixteenBitOutput : 0));
  if (packets == 0) return;
  const bool stereo = (state.mode & ImaState::kStereo) != 0;
  const std::size_t sampleBytes = sixteenBitOutput ? 2 : 1;
  const std::size_t packetStride = stereo ? 2 * kIma4PacketBytes : kIma4PacketBytes;
  const std::size_t frameStride = stereo ? 2 * sampleBytes : sampleBytes;
  const int passes = stereo ? 2 : 1;
  for (int c = 0; c < passes; ++c) {
    const std::uint8_t* first = source + c * kIma4PacketBytes;
    std::uint8_t* slot = out + c * sampleBytes;
    if (sixteenBitOutput) DecodeChannel<true>(state.channels[c], first, packets, packetStride, slot, frameStride);
    else DecodeChannel<false>(state.channels[c], first, packets, packetStride, slot, frameStride);
  }
}

}  // namespace movielib::core::sound
