// Writes an MPEG-1 system stream around elementary streams a real encoder
// made: the video's pictures (one access unit from each picture start code,
// headers before it included) and the audio's frames, in packets stamped
// with their presentation times and interleaved by time, each in a pack
// whose clock reference is that time. A last empty pack at the end of the
// last picture closes the stream's time before the end code.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "byte_writer.h"

namespace moview {

struct ElementaryStreams {
  std::span<const std::uint8_t> video;  // MPEG-1 video, without B pictures, or empty
  std::span<const std::uint8_t> audio;  // MPEG-1 audio frames (Layers I to III), or empty
  std::uint64_t firstClock = 0;         // 90 kHz, 33 bits
  std::uint32_t packetBytes = 2048;     // most payload bytes in a packet
};

// The stream, or nothing when neither input holds what it should (no
// sequence header before the first picture, no audio frame header).
std::optional<Bytes> MuxMpegSystemStream(const ElementaryStreams& streams);

}  // namespace moview
