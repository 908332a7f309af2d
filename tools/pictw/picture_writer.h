// Pictures in the picture opcode format, versions 1 and 2, for tests and
// fuzz seeds: bit images of every record kind and packing, filled
// rectangles, compressed images with their own description, and any other
// opcode with the data given; as a picture in memory (from its size word
// on) or as a picture file (a 512-byte prefix first).
#pragma once

#include <cstdint>
#include <vector>

namespace pictw {

using Bytes = std::vector<std::uint8_t>;

struct Rect {
  std::int16_t top = 0;
  std::int16_t left = 0;
  std::int16_t bottom = 0;
  std::int16_t right = 0;
};

struct Colour {
  std::uint16_t red = 0;
  std::uint16_t green = 0;
  std::uint16_t blue = 0;
};

// A bit image. `rows` are the unpacked pixels, top row first, rowBytes
// each: indexes packed from the most significant end, 16-bit pixels
// big-endian x-5-5-5, 32-bit pixels x, red, green, blue.
struct BitImage {
  std::uint16_t opcode = 0x98;  // 0x90, 0x91, 0x98, 0x99, 0x9A or 0x9B
  bool bitmap = false;          // a 1-bit bitmap record instead of a pixel map
  std::uint16_t pixelSize = 8;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t rowBytes = 0;  // 0: the least even length for the width
  std::uint16_t packType = 0;  // 0 (bytes), 1 (none), 3 (words), 4 (planes), 2 (three bytes a pixel)
  std::uint16_t cmpCount = 3;
  // A colour table: entries written when the seed is non-zero, else only
  // its count (a grey image).
  std::uint32_t tableSeed = 1;
  std::vector<Colour> colours;
  std::uint16_t tableEntries = 0;  // entries counted when the seed is 0
  Rect bounds;                     // zero: (0, 0, height, width)
  Rect dest;                       // zero: the bounds
  Bytes rows;
};

class PictureWriter {
 public:
  // Version 1 or 2. A version 2 picture starts with a header opcode: the
  // extended kind (-2) when hRes is given, whose resolution scales it.
  PictureWriter(int version, Rect frame, std::uint32_t hRes = 0, std::uint32_t vRes = 0);

  // Any opcode and its data as they are (version 2 opcodes at even places).
  PictureWriter& Op(std::uint16_t opcode, const Bytes& data = {});
  PictureWriter& Origin(std::int16_t h, std::int16_t v);
  PictureWriter& BackgroundColour(Colour colour);
  PictureWriter& ClipRegion(Rect rect);
  PictureWriter& FillRect(std::uint16_t opcode, Rect rect);  // 0x31 or 0x34
  PictureWriter& Image(const BitImage& image);
  // A compressed image: its source rectangle, the stored description
  // (its size field set here) and data.
  PictureWriter& CompressedImage(Rect source, Bytes description, const Bytes& data);
  // Bytes written so far, end mark not included.
  const Bytes& bytes() const { return bytes_; }

  // The picture with its end mark and size word.
  Bytes Finish() const;
  // The same as a picture file.
  Bytes FinishFile() const;

 private:
  void Opcode(std::uint16_t opcode);
  int version_;
  Bytes bytes_;
};

// PackBits of one row, by bytes or by 16-bit words.
Bytes PackBits(const std::uint8_t* row, std::size_t length);
Bytes PackBitsWords(const std::uint8_t* row, std::size_t length);

// An image description of 86 bytes (big-endian) for a compressed image.
Bytes Description(const char codec[4], std::uint16_t width, std::uint16_t height, std::uint16_t depth,
                  std::uint32_t dataSize);

}  // namespace pictw
