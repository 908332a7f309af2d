// Writes tBMP bitmap records in every coding the engine reads: plain rows,
// 8-bit run-length rows (8-bit pixels), 16-bit run-length rows (16-bit
// pixels), optionally LZ compressed or coded by an outside codec, and with a
// colour table.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bmpw {

struct Color {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// Pixels top row first, rows packed without padding; 16-bit pixels are
// 5-5-5 values stored low byte first, 24-bit pixels blue, green, red.
struct Image {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  unsigned bitsPerPixel = 8;  // 1, 4, 8, 16 or 24
  std::vector<std::uint8_t> pixels;
  std::vector<Color> colors;  // written as a colour table when not empty
  // One entry per pixel, 0 where drawing leaves the destination as it was
  // (an overlay's see-through parts); empty when every pixel is drawn.
  // Only 16-bit run-length rows can leave pixels: as skips, and as
  // blank-row records for rows with nothing drawn.
  std::vector<std::uint8_t> drawn{};
};

enum class RowCoding { kPlain, kRunLength };

// What an outside codec's encoder is given: the record's header values and
// the pixel data to code (colour table and rows, 16-bit plain rows in
// processor order, as the codec must deliver them back).
struct CodecInput {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  unsigned bitsPerPixel = 0;
  std::int16_t rowBytes = 0;
  const std::vector<std::uint8_t>& body;
};
using CodecEncoder = std::function<std::vector<std::uint8_t>(const CodecInput&)>;

// A record coded by an outside codec: the tag (1 to 8 characters) the
// engine finds the codec by, and the codec's encoder.
struct CodecCoding {
  std::string tag;
  CodecEncoder encode;
};

struct WriteOptions {
  RowCoding rows = RowCoding::kPlain;
  unsigned lzBits = 0;         // 0: no compression; 8..12: LZ with a 2^N ring
  bool lzLongHeader = false;   // the LZ kind whose stream starts 4 bytes later
  unsigned tableEntryBits = 24;  // 16 or 24
  std::optional<CodecCoding> codec;  // instead of LZ
};

// The whole record, or nothing when the image and options do not fit
// (run-length rows need 8- or 16-bit pixels; sizes must match; pixels left
// untouched need 16-bit run-length rows).
std::optional<std::vector<std::uint8_t>> EncodeBitmap(const Image& image, const WriteOptions& options);

// An LZ stream that the engine's expander turns back into data.
std::vector<std::uint8_t> LzCompress(const std::vector<std::uint8_t>& data, unsigned bits);

}  // namespace bmpw
