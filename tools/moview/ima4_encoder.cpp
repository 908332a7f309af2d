/*
 * Turns interleaved 16-bit samples into IMA ADPCM packets. EncodeIma4 steps through 64-frame
 * packets, and within each packet through the channels. For each channel it writes a two-byte
 * header taken from that channel's running Channel state, then 32 bytes of four-bit codes from
 * Channel::Encode. Each Channel keeps the predictor and step index that a decoder would reach, and
 * this state carries over from one packet to the next.
 */
#include "ima4_encoder.h"

#include <algorithm>
#include <array>

namespace moview {
namespace {

constexpr std::array<int, 89> kSteps{
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr std::array<int, 8> kIndexChange{-1, -1, -1, -1, 2, 4, 6, 8};

struct Channel {
  int predictor = 0;
  int index = 0;

  // The code nearest to the sample, and the state a decoder reaches with it.
  int Encode(int sample) {
    // The clamp below keeps index within 0..88, so this lookup always stays inside the 89-entry
    // table.
    int step = kSteps[static_cast<std::size_t>(index)];
    int difference = sample - predictor;
    int code = 0;
    if (difference < 0) {
      code = 8;
      difference = -difference;
    }
    // The change begins at step/8 and adds step, step/2 and step/4 for each code bit that is set,
    // as a decoder rebuilds it. For example, with step 16 and difference 13, bit 4 fails, bit 2
    // takes 8 and bit 1 takes 4, giving code 3 and change 14.
    int change = step >> 3;
    for (int bit = 4; bit != 0; bit >>= 1, step >>= 1) {
      if (difference >= step) {
        code |= bit;
        difference -= step;
        change += step;
      }
    }
    predictor = std::clamp(predictor + ((code & 8) != 0 ? -change : change), -32768, 32767);
    index = std::clamp(index + kIndexChange[static_cast<std::size_t>(code & 7)], 0, 88);
    return code;
  }
};

}  // namespace

Bytes EncodeIma4(const std::vector<std::int16_t>& interleaved, std::uint16_t channels) {
  channels = std::max<std::uint16_t>(channels, 1);
  const std::size_t frames = interleaved.size() / channels;
  const std::size_t packets = (frames + 63) / 64;
  std::vector<Channel> state(channels);
  Bytes out;
  for (std::size_t p = 0; p < packets; ++p) {
    for (std::uint16_t c = 0; c < channels; ++c) {
      Channel& channel = state[c];
      // The top nine bits of the predictor sit above the step index, which is at most 88 and so
      // fits in the low seven bits.
      const int header = (channel.predictor & 0xFF80) | channel.index;
      out.push_back(static_cast<std::uint8_t>(header >> 8));
      out.push_back(static_cast<std::uint8_t>(header));
      for (std::size_t i = 0; i < 64; i += 2) {
        const auto sampleAt = [&](std::size_t frame) {
          // Frames past the end read as 0, so the last packet is filled with silence.
          return frame < frames ? int{interleaved[frame * channels + c]} : 0;
        };
        const int low = channel.Encode(sampleAt(p * 64 + i));
        const int high = channel.Encode(sampleAt(p * 64 + i + 1));
        // The earlier sample goes in the low nibble.
        out.push_back(static_cast<std::uint8_t>(low | high << 4));
      }
    }
  }
  return out;
}

}  // namespace moview
