// Nearest-neighbour scaling of a whole image of one depth by 16.16 steps:
// destination pixel i takes source pixel floor(i x step / 65536) with
// step = source width x 65536 / destination width (and the same for rows),
// so destination pixel 0 and row 0 always take source pixel 0 and row 0.
// Pixels are opaque units; only the 1-bit routine combines pixels when it
// shrinks (a set pixel passed over is ORed in, so thin black lines stay).
//
// Rows have the padded lengths of pixel_rows.h (24 bits unpadded); packed
// depths keep the leftmost pixel in the most significant bits. The first
// row in memory is processed first, whichever way up the image is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace movielib::imaging {

// One band of a scaled image: destination rows firstRow .. firstRow +
// rowCount - 1 of the whole scaled image go to the buffer's rows 0 ..
// rowCount - 1. Strides may be negative (bottom-up) and need not be
// multiples of 4; each row touches only its own row bytes. A zero size
// produces nothing; a band reaching past the scaled image is cut at its end.
struct StretchJob {
  const std::uint8_t* source = nullptr;
  std::ptrdiff_t sourceStride = 0;
  std::uint16_t sourceWidth = 0;
  std::uint16_t sourceHeight = 0;
  std::uint8_t* dest = nullptr;
  std::ptrdiff_t destStride = 0;
  std::uint16_t destWidth = 0;
  std::uint16_t destHeight = 0;
  std::uint16_t firstRow = 0;
  std::uint16_t rowCount = 0;
};

// Depth 1, 2, 4, 8, 16, 24 or 32; any other depth produces nothing. Padding
// pixels of a scaled row are 0; a row of equal width is copied whole,
// padding included.
void Stretch(int depth, const StretchJob& job);

// The same over rows of the standard lengths, one routine per depth:
// (source, source width, source height, destination, destination width,
// destination height, first row, row count).
void Stretch32(const std::uint8_t* source, std::uint16_t sourceWidth, std::uint16_t sourceHeight, std::uint8_t* dest,
               std::uint16_t destWidth, std::uint16_t destHeight, std::uint16_t firstRow, std::uint16_t rowCount);
void Stretch24(const std::uint8_t* source, std::uint16_t sourceWidth, std::uint16_t sourceHeight, std::uint8_t* dest,
               std::uint16_t destWidth, std::uint16_t destHeight, std::uint16_t firstRow, std::uint16_t rowCount);
void Stretch16(const std::uint8_t* source, std::uint16_t sourceWidth, std::uint16_t sourceHeight, std::uint8_t* dest,
               std::uint16_t destWidth, std::uint16_t destHeight, std::uint16_t firstRow, std::uint16_t rowCount);
void Stretch8(const std::uint8_t* source, std::uint16_t sourceWidth, std::uint16_t sourceHeight, std::uint8_t* dest,
              std::uint16_t destWidth, std::uint16_t destHeight, std::uint16_t firstRow, std::uint16_t rowCount);
void Stretch4(const std::uint8_t* source, std::uint16_t sourceWidth, std::uint16_t sourceHeight, std::uint8_t* dest,
              std::uint16_t destWidth, std::uint16_t destHeight, std::uint16_t firstRow, std::uint16_t rowCount);
void Stretch2(const std::uint8_t* source, std::uint16_t sourceWidth, std::uint16_t sourceHeight, std::uint8_t* dest,
              std::uint16_t destWidth, std::uint16_t destHeight, std::uint16_t firstRow, std::uint16_t rowCount);
void Stretch1(const std::uint8_t* source, std::uint16_t sourceWidth, std::uint16_t sourceHeight, std::uint8_t* dest,
              std::uint16_t destWidth, std::uint16_t destHeight, std::uint16_t firstRow, std::uint16_t rowCount);

}  // namespace movielib::imaging
