/*
 * Turns a decoded picture's 4:2:0 planes into rows of 16- or 32-bit pixels: PlanesToPixels sizes
 * the output as padded rows times height, places each channel by its mask and picks the pixel type
 * by bit count, and ConvertRows hands the kernels one row pair per chroma row, then zeroes each
 * row's padding.
 */
#include "picture_pixels.h"

#include <cstring>

#include "yuv_kernels.h"

namespace mpeg_component {
namespace {

template <typename Pixel>
void ConvertRows(const PicturePlanes& planes, const PixelPlaces& places, std::size_t rowBytes, std::uint8_t* to) {
  const std::size_t pixelBytes = planes.width * sizeof(Pixel);
  // Rows start four-byte aligned in the vector's block.
  const auto rowAt = [&](std::uint32_t row) { return reinterpret_cast<Pixel*>(to + row * rowBytes); };
  // Rows go in pairs because each chroma row serves two luma rows: rows 4 and 5 both read chroma
  // row 2.
  for (std::uint32_t row = 0; row < planes.height; row += 2) {
    // The last row of an odd height has its chroma row to itself.
    const int count = row + 1 < planes.height ? 2 : 1;
    const std::uint8_t* luma = planes.y + std::size_t{row} * planes.yStride;
    const std::size_t chroma = std::size_t{row / 2} * planes.chromaStride;
    const YuvRows rows{{luma, count == 2 ? luma + planes.yStride : nullptr},
                       planes.u + chroma,
                       planes.v + chroma,
                       planes.width,
                       count};
    Pixel* const out[2] = {rowAt(row), count == 2 ? rowAt(row + 1) : nullptr};
    ConvertYuvRows(rows, places, out);
    for (int r = 0; r < count; ++r) {
      // Width 5 in 16 bits fills 10 bytes of a 12-byte row, so the last 2 are zeroed.
      std::memset(reinterpret_cast<std::uint8_t*>(out[r]) + pixelBytes, 0, rowBytes - pixelBytes);
    }
  }
}

}  // namespace

std::size_t RowBytesOf(std::uint32_t width, const ScreenFormat& format) {
  const std::size_t pixelBytes = format.bits == 16 ? 2 : 4;
  // Rounds up to a multiple of four: width 5 at 2 bytes gives 10 + 3 = 13, masked down to 12.
  return (std::size_t{width} * pixelBytes + 3) & ~std::size_t{3};
}

void PlanesToPixels(const PicturePlanes& planes, const ScreenFormat& format, std::vector<std::uint8_t>* out) {
  const std::size_t rowBytes = RowBytesOf(planes.width, format);
  out->resize(rowBytes * planes.height);
  const PixelPlaces places{PlaceOfMask(format.red), PlaceOfMask(format.green), PlaceOfMask(format.blue)};
  if (format.bits == 16) {
    ConvertRows<std::uint16_t>(planes, places, rowBytes, out->data());
  } else {
    ConvertRows<std::uint32_t>(planes, places, rowBytes, out->data());
  }
}

}  // namespace mpeg_component
