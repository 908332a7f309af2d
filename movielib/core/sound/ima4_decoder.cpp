#include "core/sound/ima4_decoder.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_fields.h"

namespace movielib::core::sound {
namespace {

constexpr std::array<std::int32_t, kIma4StepCount> kSteps{
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Per step index and code, the difference the code adds, worked out once;
// the next index is the index moved by the code's change, clamped, which
// keeps the chain from one sample to the next free of loads.
constexpr std::array<std::int32_t, kIma4StepCount * 16> MakeDifferences() {
  std::array<std::int32_t, kIma4StepCount * 16> table{};
  for (int index = 0; index < kIma4StepCount; ++index) {
    const std::int32_t step = kSteps[index];
    for (int code = 0; code < 16; ++code) {
      std::int32_t diff = step >> 3;
      if ((code & 4) != 0) diff += step;
      if ((code & 2) != 0) diff += step >> 1;
      if ((code & 1) != 0) diff += step >> 2;
      table[index * 16 + code] = (code & 8) != 0 ? -diff : diff;
    }
  }
  return table;
}

constexpr std::array<std::int32_t, kIma4StepCount* 16> kDifferences = MakeDifferences();

// How each code moves the row (the index x 16).
constexpr std::array<std::int32_t, 16> kRowChanges{-16, -16, -16, -16, 32, 64, 96, 128,
                                                   -16, -16, -16, -16, 32, 64, 96, 128};
constexpr std::int32_t kLastRow = (kIma4StepCount - 1) * 16;

// One channel's running state while a call decodes.
struct Running {
  std::int32_t sample;
  std::int32_t row;

  // A channel jumps to the header of the call's first packet unless it is
  // already within 127 of its predictor at the same step index.
  explicit Running(ImaChannel& channel, const std::uint8_t* packet) {
    const std::uint16_t header = platform::LoadBigEndianU16(packet);
    const std::int32_t predictor = static_cast<std::int16_t>(header & 0xFF80);
    const auto index = static_cast<std::int16_t>(std::min(header & 0x7F, kIma4StepCount - 1));
    if (index != channel.index || predictor - channel.predictor >= 128 || channel.predictor - predictor >= 128) {
      channel.predictor = predictor;
      channel.index = index;
    }
    sample = channel.predictor;
    row = channel.index * 16;
  }

  void Store(ImaChannel& channel) const {
    channel.predictor = sample;
    channel.index = static_cast<std::int16_t>(row / 16);
  }

  template <bool kSixteenBit>
  void Put(unsigned code, std::uint8_t* out) {
    sample += kDifferences[static_cast<std::size_t>(row) + code];
    // Sound rarely clips: a test the processor predicts keeps the clamp off
    // the chain from one sample to the next.
    if (static_cast<std::uint32_t>(sample + 32768) > 65535) [[unlikely]]
      sample = std::clamp(sample, -32768, 32767);
    row = std::clamp(row + kRowChanges[code], 0, kLastRow);
    if constexpr (kSixteenBit) {
      const auto value = static_cast<std::int16_t>(sample);
      std::memcpy(out, &value, sizeof value);
    } else {
      out[0] = static_cast<std::uint8_t>(sample >> 8);
    }
  }
};

template <bool kSixteenBit>
void DecodeMono(ImaChannel& channel, const std::uint8_t* packet, std::size_t packets, std::uint8_t* out) {
  constexpr std::size_t kSample = kSixteenBit ? 2 : 1;
  Running c(channel, packet);
  for (std::size_t p = 0; p < packets; ++p, packet += kIma4PacketBytes) {
    for (std::size_t i = 2; i < kIma4PacketBytes; ++i, out += 2 * kSample) {
      c.Put<kSixteenBit>(packet[i] & 0xFu, out);
      c.Put<kSixteenBit>(packet[i] >> 4, out + kSample);
    }
  }
  c.Store(channel);
}

// Both channels in one walk, so their two chains of dependent steps overlap.
template <bool kSixteenBit>
void DecodeStereo(std::array<ImaChannel, 2>& channels, const std::uint8_t* pair, std::size_t pairs, std::uint8_t* out) {
  constexpr std::size_t kSample = kSixteenBit ? 2 : 1;
  constexpr std::size_t kFrame = 2 * kSample;
  Running left(channels[0], pair);
  Running right(channels[1], pair + kIma4PacketBytes);
  for (std::size_t p = 0; p < pairs; ++p, pair += 2 * kIma4PacketBytes) {
    const std::uint8_t* second = pair + kIma4PacketBytes;
    for (std::size_t i = 2; i < kIma4PacketBytes; ++i, out += 2 * kFrame) {
      left.Put<kSixteenBit>(pair[i] & 0xFu, out);
      right.Put<kSixteenBit>(second[i] & 0xFu, out + kSample);
      left.Put<kSixteenBit>(pair[i] >> 4, out + kFrame);
      right.Put<kSixteenBit>(second[i] >> 4, out + kFrame + kSample);
    }
  }
  left.Store(channels[0]);
  right.Store(channels[1]);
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
  if ((state.mode & ImaState::kStereo) != 0) {
    if (sixteenBitOutput) DecodeStereo<true>(state.channels, source, packets, out);
    else DecodeStereo<false>(state.channels, source, packets, out);
  } else {
    if (sixteenBitOutput) DecodeMono<true>(state.channels[0], source, packets, out);
    else DecodeMono<false>(state.channels[0], source, packets, out);
  }
}

}  // namespace movielib::core::sound
