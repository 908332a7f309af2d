// IMA ADPCM as movie files store it ('ima4'): packets of 34 bytes holding
// 64 samples of one channel, a two-byte header (the predictor's top nine
// bits and the step index) then 64 four-bit codes, low nibble first. Stereo
// sound alternates packets: first channel, second channel, first, ...
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace movielib::core::sound {

inline constexpr std::size_t kIma4PacketBytes = 34;
inline constexpr std::size_t kIma4PacketFrames = 64;
inline constexpr int kIma4StepCount = 89;

struct ImaChannel {
  std::int32_t predictor = 0;  // a 16-bit sample
  std::int16_t index = 0;      // 0..88
};

// The decoder's state, kept across the buffers of one sound: each channel
// carries on from where the previous buffer ended.
struct ImaState {
  enum Mode : std::uint16_t { kStereo = 0x1, kSixteenBitOutput = 0x2, kPackets = 0x4 };
  std::array<ImaChannel, 2> channels{};
  std::uint16_t mode = 0;
  bool initialised = false;
};

inline void ResetImaState(ImaState& state) { state = ImaState{}; }

// The IMA step sizes, 7 to 32767.
std::int32_t Ima4Step(int index);

// Decodes `packets` packets (mono) or packet pairs (stereo, the first of
// each pair into the first sample of every output frame) from `source`
// (packets x 34 x channels bytes) into `out`: packets x 64 frames of native
// 16-bit samples, or of their top bytes (signed 8-bit). Only the first
// packet's header of a call is read: a channel jumps to it unless it is
// already within 127 of the header's predictor at the same step index; the
// packets after it carry on from the running state. A header's step index
// above the table's last (its field has seven bits) counts as the last.
void DecodeIma4(ImaState& state, std::uint16_t channels, const std::uint8_t* source, std::size_t packets,
                std::uint8_t* out, bool sixteenBitOutput);

}  // namespace movielib::core::sound
