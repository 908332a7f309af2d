// Uncompressed frames as movie files store them, turned into the library's
// decoded image layout. Two stored layouts:
// - movie-atom raw frames ('raw '): rows top row first, each at least
//   (width x depth + 7) / 8 bytes (writers may pad them: the row length is
//   the sample's size over the height); 16-bit pixels big-endian 5-5-5,
//   24-bit red, green, blue, 32-bit x, red, green, blue; packed depths with
//   the leftmost pixel in the high bits;
// - AVI device-independent frames ('dib '): rows bottom row first (top row
//   first when the description's height is negative), each padded to 4
//   bytes; 16-bit pixels little-endian 5-5-5, 24-bit blue, green, red,
//   32-bit blue, green, red, x.
// The grey depths 33, 34, 36 and 40 are stored as 1, 2, 4 and 8 bits.
// Samples come from files: nothing is read beyond the sample's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace raw_component {

enum class RawLayout { kMovie, kDib };

struct RawFrameFormat {
  RawLayout layout = RawLayout::kMovie;
  int depth = 0;  // bits per stored pixel: 1, 2, 4, 8, 16, 24 or 32
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool topDown = false;  // DIB rows stored top row first
};

// The stored bits per pixel of a description's depth (grey depths
// included), 0 for a depth the codec does not decode.
int StoredBitsOfDepth(int depth);

// The decoded row length of `width` pixels: packed depths and 8 and 16 bits
// padded to 32 bits, 24 and 32 bits not.
std::size_t DecodedRowBytes(int bits, std::size_t width);

// Whether a sample can hold the frame: its rows at least as long as the
// layout needs.
bool SampleHoldsFrame(const RawFrameFormat& format, std::size_t sampleBytes);

// Decodes rows [firstRow, lastRow) and columns [left, right) of the frame
// into dest (one decoded row of right - left pixels every destRowBytes,
// the first at dest). False, writing nothing, when the sample is too short
// or the rows or columns are outside the frame.
bool DecodeRawRows(const RawFrameFormat& format, std::span<const std::uint8_t> sample, std::uint32_t firstRow,
                   std::uint32_t lastRow, std::uint32_t left, std::uint32_t right, std::uint8_t* dest,
                   std::size_t destRowBytes);

}  // namespace raw_component
