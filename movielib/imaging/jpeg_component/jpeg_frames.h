// JPEG pictures decoded with libjpeg-turbo into the library's 24-bit rows
// (red, green, blue, 3 x width bytes a row, top row first). The data comes
// from files: a corrupt or truncated stream fails the decode instead of
// ending the process, and nothing is written outside the rows asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace jpeg_component {

struct JpegSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The size the stream's frame header gives; false when the header cannot be
// read.
bool ReadJpegSize(std::span<const std::uint8_t> data, JpegSize& size);

// Decodes the image and copies rows [firstRow, lastRow) and columns
// [left, right) of it into dest, one row every destRowBytes (at least
// 3 x (right - left)). False, with nothing promised of dest, when the stream
// does not decode or the rows or columns lie outside the image of
// `expected` size (which the stream must have).
bool DecodeJpegRows(std::span<const std::uint8_t> data, const JpegSize& expected, std::uint32_t firstRow,
                    std::uint32_t lastRow, std::uint32_t left, std::uint32_t right, std::uint8_t* dest,
                    std::size_t destRowBytes);

}  // namespace jpeg_component
