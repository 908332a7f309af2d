// The pieces of MPEG-1 system stream syntax both stream writers put down:
// start codes, 33-bit clocks, pack headers and the system header.
#pragma once

#include <cstdint>

#include "byte_writer.h"

namespace moview {

inline constexpr std::uint8_t kMpegVideoStream = 0xE0;
inline constexpr std::uint8_t kMpegAudioStream = 0xC0;

void PutStartCode(ByteWriter& out, std::uint8_t code);
// A 33-bit clock value in the five-byte form shared by clock references and
// time stamps, under a four-bit prefix.
void PutClock(ByteWriter& out, std::uint8_t prefix, std::uint64_t clock);
// A pack header: its clock reference and mux rate (units of 50 bytes a second).
void PutPack(ByteWriter& out, std::uint64_t clock, std::uint32_t muxRate);
void PutSystemHeader(ByteWriter& out, std::uint32_t rateBound, bool audio, bool video);

}  // namespace moview
