// Turns a whole tBMP record into plain pixels: LZ expanded, run-length rows
// rendered, 16-bit pixels in processor order, the colour table converted.
// Pure data; drawing works from the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/bitmap/bitmap_format.h"
#include "gfx/gfx.h"

namespace vorlak::gfx {

struct BitmapColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const BitmapColor&) const = default;
};

// What run-length rows did to each pixel; plain rows write every pixel.
enum BitmapCoverage : std::uint8_t {
  kBitmapPixelUntouched = 0,  // the destination keeps its pixel
  kBitmapPixelWritten = 1,
  kBitmapPixelZeroFill = 2,   // an 8-bit fill run of 0: untouched in transparent drawing
};

struct BitmapPixels {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  unsigned bitsPerPixel = 0;
  std::size_t stride = 0;             // packed row bytes, no padding
  std::vector<std::uint8_t> pixels;   // top row first; 16-bit pixels low byte first
  bool hasColorTable = false;
  std::vector<BitmapColor> colors;    // with a table: the image's colour count (up to 256)
  std::vector<std::uint8_t> coverage; // run-length rows only: one BitmapCoverage per pixel
};

// The largest pixel buffer a record may ask for; beyond it the decoder
// answers the memory error instead of trusting sizes from the data.
inline constexpr std::size_t kBitmapMaxDecodedBytes = std::size_t{64} << 20;

// The bytes of pixel data (colour table included) a drawable record's rows
// occupy, found by walking them: the last plain row ends with its pixels,
// its padding need not be there. Nothing when the walk would pass
// `available` bytes; 0 for an unknown row coding.
std::optional<std::size_t> BitmapDataLength(const BitmapHeader& header, const std::uint8_t* data,
                                            std::size_t available);

// 0, or kGfxErrBadBitmap, kGfxErrUnknownCodec or kGfxErrNoMemory.
GfxErr DecodeBitmap(std::span<const std::uint8_t> record, BitmapPixels& out);

}  // namespace vorlak::gfx
