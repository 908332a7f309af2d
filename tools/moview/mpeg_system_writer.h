// Writes MPEG-1 system streams: packs with their system clock references,
// a system header in the first pack, and video and audio packets with
// presentation (and decoding) time stamps, ended by the end code. The first
// video packet starts with a sequence header and every audio packet with a
// frame header, as a stream scan expects; the rest of each payload is
// filler that holds no start code and does not decode: streams for the scan
// and its edge cases. Streams that decode are made from a real encoder's
// output (mpeg_elementary_mux.h).
#pragma once

#include <cstdint>

#include "byte_writer.h"

namespace moview {

struct MpegStream {
  std::uint32_t packs = 20;
  std::uint32_t durationMs = 2000;         // from the first clock reference to the last time stamp
  std::uint64_t firstClock = 0;            // 90 kHz units, 33 bits
  std::uint32_t muxRate = 3528;            // units of 50 bytes per second
  bool video = true;
  std::uint16_t width = 160;
  std::uint16_t height = 120;
  std::uint8_t aspectCode = 1;
  std::uint8_t pictureRateCode = 3;        // 25 per second
  bool audio = true;
  std::uint8_t audioRateIndex = 0;         // 44100
  std::uint8_t audioMode = 0;              // stereo
  std::uint16_t payloadBytes = 512;        // per packet
  bool decodingStamps = true;              // video packets carry both stamps
  bool endCode = true;
};

Bytes WriteMpegSystemStream(const MpegStream& stream);

}  // namespace moview
