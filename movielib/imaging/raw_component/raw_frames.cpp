#include "raw_frames.h"

#include <algorithm>
#include <cstring>

namespace raw_component {
namespace {

std::size_t MinimumRowBytes(const RawFrameFormat& format) {
  const std::size_t bits = std::size_t{format.width} * static_cast<std::size_t>(format.depth);
  return format.layout == RawLayout::kDib ? (bits + 31) / 32 * 4 : (bits + 7) / 8;
}

// The stored row length: DIB rows are padded to 4 bytes; movie rows are as
// long as the sample makes them.
std::size_t StoredRowBytes(const RawFrameFormat& format, std::size_t sampleBytes) {
  if (format.layout == RawLayout::kDib || format.height == 0) return MinimumRowBytes(format);
  return sampleBytes / format.height;
}

// Packed pixels: copies `count` pixels from pixel `first` of the row, the
// leftmost into the high bits of the first byte.
void CopyPackedPixels(const std::uint8_t* row, int bits, std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
  const std::uint32_t perByte = 8 / static_cast<std::uint32_t>(bits);
  if (first % perByte == 0) {
    std::memcpy(out, row + first / perByte, (std::size_t{count} * bits + 7) / 8);
    return;
  }
  const unsigned mask = (1u << bits) - 1;
  std::memset(out, 0, (std::size_t{count} * bits + 7) / 8);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t from = first + i;
    const unsigned shiftIn = 8 - bits - (from % perByte) * bits;
    const unsigned value = (row[from / perByte] >> shiftIn) & mask;
    const unsigned shiftOut = 8 - bits - (i % perByte) * bits;
    out[i / perByte] = static_cast<std::uint8_t>(out[i / perByte] | (value << shiftOut));
  }
}

// Pixels whose stored bytes come in the reverse order of the decoded
// ones: 16-bit movie pixels (big-endian words) and 32-bit DIB pixels (blue,
// green, red, x). Written as word swaps over rows that do not overlap, so
// the compiler turns them into vector shuffles.
void ReverseWords16(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint16_t v;
    std::memcpy(&v, in + std::size_t{i} * 2, 2);
    v = __builtin_bswap16(v);
    std::memcpy(out + std::size_t{i} * 2, &v, 2);
  }
}
void ReverseWords32(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t v;
    std::memcpy(&v, in + std::size_t{i} * 4, 4);
    v = __builtin_bswap32(v);
    std::memcpy(out + std::size_t{i} * 4, &v, 4);
  }
}
// 24-bit DIB pixels: blue, green, red to red, green, blue.
void SwapRedBlue24(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    out[3 * i] = in[3 * i + 2];
    out[3 * i + 1] = in[3 * i + 1];
    out[3 * i + 2] = in[3 * i];
  }
}

void DecodeRow(const RawFrameFormat& format, const std::uint8_t* row, std::uint32_t left, std::uint32_t count,
               std::uint8_t* out) {
  const bool dib = format.layout == RawLayout::kDib;
  switch (format.depth) {
    case 1:
    case 2:
    case 4:
      CopyPackedPixels(row, format.depth, left, count, out);
      return;
    case 8:
      std::memcpy(out, row + left, count);
      return;
    case 16:
      if (dib) std::memcpy(out, row + std::size_t{left} * 2, std::size_t{count} * 2);
      else ReverseWords16(row + std::size_t{left} * 2, out, count);
      return;
    case 24:
      if (dib) SwapRedBlue24(row + std::size_t{left} * 3, out, count);
      else std::memcpy(out, row + std::size_t{left} * 3, std::size_t{count} * 3);
      return;
    case 32:
      if (dib) ReverseWords32(row + std::size_t{left} * 4, out, count);
      else std::memcpy(out, row + std::size_t{left} * 4, std::size_t{count} * 4);
      return;
    default:
      return;
  }
}

}  // namespace

int StoredBitsOfDepth(int depth) {
  switch (depth) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return depth;
    case 33:
    case 34:
    case 36:
    case 40:
      return depth - 32;
    default:
      return 0;
  }
}

std::size_t DecodedRowBytes(int bits, std::size_t width) {
  const std::size_t bytes = (width * static_cast<std::size_t>(bits) + 7) / 8;
  return bits == 24 ? bytes : (bytes + 3) / 4 * 4;
}

bool SampleHoldsFrame(const RawFrameFormat& format, std::size_t sampleBytes) {
  if (format.depth == 0 || StoredBitsOfDepth(format.depth) != format.depth || format.width == 0 || format.height == 0)
    return false;
  const std::size_t minimum = MinimumRowBytes(format);
  const std::size_t rowBytes = StoredRowBytes(format, sampleBytes);
  return rowBytes != 0 && rowBytes >= minimum && sampleBytes / rowBytes >= format.height;
}

bool DecodeRawRows(const RawFrameFormat& format, std::span<const std::uint8_t> sample, std::uint32_t firstRow,
                   std::uint32_t lastRow, std::uint32_t left, std::uint32_t right, std::uint8_t* dest,
                   std::size_t destRowBytes) {
  if (!SampleHoldsFrame(format, sample.size())) return false;
  if (firstRow > lastRow || lastRow > format.height || left > right || right > format.width) return false;
  const std::size_t rowBytes = StoredRowBytes(format, sample.size());
  const std::uint32_t count = right - left;
  if (count == 0) return true;  // nothing to write, not even where dest points
  for (std::uint32_t y = firstRow; y < lastRow; ++y) {
    const bool bottomUp = format.layout == RawLayout::kDib && !format.topDown;
    const std::uint32_t stored = bottomUp ? format.height - 1 - y : y;
    DecodeRow(format, sample.data() + std::size_t{stored} * rowBytes, left, count,
              dest + std::size_t{y - firstRow} * destRowBytes);
  }
  return true;
}

}  // namespace raw_component
