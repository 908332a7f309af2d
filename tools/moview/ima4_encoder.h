// Encodes 16-bit samples as 'ima4' sound: per channel, packets of 34 bytes
// holding 64 samples (a header with the predictor's top nine bits and the
// step index, then 64 four-bit codes, low nibble first), channels'
// packets alternating. The encoder carries its predictor and step index
// from packet to packet, as a player that decodes the packets in order
// does, and pads the last packet with silence.
#pragma once

#include <cstdint>
#include <vector>

#include "byte_writer.h"

namespace moview {

Bytes EncodeIma4(const std::vector<std::int16_t>& interleaved, std::uint16_t channels);

}  // namespace moview
