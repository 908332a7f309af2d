// The LZ expander of compressed bitmaps: a ring of 2^N bytes (N = 8..12)
// addressed by absolute positions, items announced by flag bytes read from
// the least significant bit upward.
#pragma once

#include <cstdint>
#include <span>

namespace vorlak::gfx {

// Expands stream into out (whose size is the decompressed size), stopping
// exactly when out is full. False when the stream ends first or bits is
// outside 8..12.
bool BitmapLzExpand(std::span<const std::uint8_t> stream, unsigned bits, std::span<std::uint8_t> out);

}  // namespace vorlak::gfx
