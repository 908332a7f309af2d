// A picture part's image decoded whole into memory through a decompression
// session, at the size its description gives: rows top row first, 32-bit
// rows of 4 x width bytes, 24-bit rows of 3 x width bytes (red, green,
// blue), 16-bit and indexed rows padded to a multiple of 4 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/picture_parts.h"

namespace movielib::imaging {

inline constexpr std::int32_t kPartNoSession = -2034;
inline constexpr std::int32_t kPartNotDecodable = -2041;
inline constexpr std::int32_t kPartNoMemory = -108;

struct DecodedPart {
  int depth = 0;  // bits per pixel of the rows: 1, 2, 4, 8, 16, 24 or 32
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// 0 and the image, -2034 when no session takes the part, -2041 when it
// cannot be prepared to decode into memory, -108, or the codec's error.
std::int32_t PartPixels(const PicturePart& part, DecodedPart& out);

// The depth the part's image decodes to; none when decoding cannot be
// prepared.
std::optional<int> DecodedPartDepth(const PicturePart& part);

}  // namespace movielib::imaging
