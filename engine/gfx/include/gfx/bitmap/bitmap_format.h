// The engine's bitmap record (resource type tBMP): an 8-byte big-endian
// header, then pixel rows, plain or run-length coded by row, the whole
// possibly compressed. Shared by the decoder and our writer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/byte_fields.h"

namespace vorlak::gfx {

inline constexpr std::size_t kBitmapHeaderSize = 8;

// Flags word.
inline constexpr std::uint16_t kBitmapFormatMask = 0x0007;
inline constexpr std::uint16_t kBitmapHasColorTable = 0x0008;
inline constexpr std::uint16_t kBitmapRowCodingMask = 0x00F0;
inline constexpr std::uint16_t kBitmapCompressionMask = 0x0F00;
inline constexpr std::uint16_t kBitmapProcessorOrder16 = 0x1000;

// Pixel formats (flags & kBitmapFormatMask).
inline constexpr std::uint16_t kBitmapFormat1 = 0;
inline constexpr std::uint16_t kBitmapFormat4 = 1;
inline constexpr std::uint16_t kBitmapFormat8 = 2;
inline constexpr std::uint16_t kBitmapFormat16 = 3;
inline constexpr std::uint16_t kBitmapFormat24 = 4;

// Row codings (flags & kBitmapRowCodingMask).
inline constexpr std::uint16_t kBitmapRowsPlain = 0x00;
inline constexpr std::uint16_t kBitmapRowsRle8 = 0x10;
inline constexpr std::uint16_t kBitmapRowsRle16 = 0x30;

// Compression kinds (flags & kBitmapCompressionMask).
inline constexpr std::uint16_t kBitmapUncompressed = 0x000;
inline constexpr std::uint16_t kBitmapLz = 0x100;         // stream at offset 18
inline constexpr std::uint16_t kBitmapLzLong = 0x200;     // stream at offset 22
inline constexpr std::uint16_t kBitmapCardCompressed = 0x400;
inline constexpr std::uint16_t kBitmapExternalCodec = 0xF00;

// LZ body: decompressed size (u32) at 8, dictionary size (u16) at 16.
inline constexpr std::size_t kBitmapLzStreamOffset = 18;
inline constexpr std::size_t kBitmapLzLongStreamOffset = 22;
inline constexpr unsigned kBitmapLzMinBits = 8;
inline constexpr unsigned kBitmapLzMaxBits = 12;

// External codec body: 8-character tag at 8, sizes at 16 and 20, data at 24.
inline constexpr std::size_t kBitmapCodecTagSize = 8;
inline constexpr std::size_t kBitmapCodecDataOffset = 24;

// Colour table: u16 length, u8 reserved, u8 entry bits, u8 count - 1.
inline constexpr std::size_t kBitmapColorTableHeaderSize = 5;

// 16-bit run-length rows: bit 15 of a run header marks a fill run.
inline constexpr std::uint16_t kBitmapRle16Fill = 0x8000;

struct BitmapHeader {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::int16_t rowBytes = 0;
  std::uint16_t flags = 0;

  std::uint16_t Format() const { return flags & kBitmapFormatMask; }
  std::uint16_t RowCoding() const { return flags & kBitmapRowCodingMask; }
  std::uint16_t Compression() const { return flags & kBitmapCompressionMask; }
};

// A big-endian u16 of the record.
inline std::uint16_t BitmapLoadU16(const std::uint8_t* at) { return platform::LoadBigEndianU16(at); }

// Bits per pixel of a pixel format; 0 for the invalid formats 5-7.
inline unsigned BitmapBitsPerPixel(std::uint16_t format) {
  constexpr unsigned kBits[] = {1, 4, 8, 16, 24, 0, 0, 0};
  return kBits[format & kBitmapFormatMask];
}

// Bytes holding one row of width pixels without padding.
inline std::size_t BitmapPackedRowBytes(std::uint16_t width, unsigned bitsPerPixel) {
  return (static_cast<std::size_t>(width) * bitsPerPixel + 7) / 8;
}

// The first byte of an LZ ring's write position for N index bits.
inline unsigned BitmapLzStartPosition(unsigned bits) {
  const unsigned size = 1u << bits;
  return (size - (1u << (16 - bits)) - 2) & (size - 1);
}

}  // namespace vorlak::gfx
