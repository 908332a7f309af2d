// For tests: an IMA4 decoder written from the format's definition alone,
// one code at a time, with its own copy of the step table. The library's
// decoder, built for speed from precomputed tables, must agree with it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/byte_fields.h"

namespace movielib::core::sound::reference {

inline constexpr int kReferenceSteps[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

struct ReferenceChannel {
  int predictor = 0;
  int index = 0;

  int Decode(int code) {
    static constexpr int kIndexChange[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    const int step = kReferenceSteps[index];
    int diff = step >> 3;
    if (code & 4) diff += step;
    if (code & 2) diff += step >> 1;
    if (code & 1) diff += step >> 2;
    if (code & 8) diff = -diff;
    predictor = std::clamp(predictor + diff, -32768, 32767);
    index = std::clamp(index + kIndexChange[code & 7], 0, 88);
    return predictor;
  }
};

// One buffer's packets of one channel (`stride` bytes apart): the first
// header says where to start unless the channel is already there (the same
// step index, its predictor within 127).
inline std::vector<int> ReferenceDecode(ReferenceChannel& channel, const std::uint8_t* packet, std::size_t packets,
                                        std::size_t stride) {
  std::vector<int> samples;
  if (packets == 0) return samples;
  const int header = platform::LoadBigEndianU16(packet);
  const int predictor = static_cast<std::int16_t>(header & 0xFF80);
  const int index = std::min(header & 0x7F, 88);
  if (index != channel.index || std::abs(predictor - channel.predictor) >= 128) {
    channel.predictor = predictor;
    channel.index = index;
  }
  for (std::size_t p = 0; p < packets; ++p, packet += stride) {
    for (int i = 2; i < 34; ++i) {
      samples.push_back(channel.Decode(packet[i] & 0xF));
      samples.push_back(channel.Decode(packet[i] >> 4));
    }
  }
  return samples;
}

}  // namespace movielib::core::sound::reference
