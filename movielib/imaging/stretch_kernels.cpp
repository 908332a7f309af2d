/*
 * Copies whole pixels of 1 to 4 bytes from a source row to a destination row by a 16.16 step. For
 * 8- and 16-bit rows it also zeroes the bytes from the last pixel up to rowBytes.
 */
#include "imaging/stretch_kernels.h"

#include <cstring>

namespace movielib::imaging {
namespace {

// Fixed-size copies the compiler turns into single loads and stores.
template <std::size_t kBytes>
void StepRow(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint32_t step) {
  std::uint32_t accumulator = 0;
  for (std::size_t i = 0; i < width; ++i, dest += kBytes) {
    // The accumulator's integer part picks the source pixel: with step 32768, destination pixels
    // take source pixels 0, 0, 1, 1.
    std::memcpy(dest, source + std::size_t{accumulator >> 16} * kBytes, kBytes);
    accumulator += step;
  }
}

}  // namespace

void StepRow32(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint32_t step) {
  StepRow<4>(source, dest, width, step);
}

void StepRow24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint32_t step) {
  StepRow<3>(source, dest, width, step);
}

void StepRow16(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint32_t step,
               std::size_t rowBytes) {
  StepRow<2>(source, dest, width, step);
  // rowBytes must be at least the pixel bytes, width x 2 here.
  std::memset(dest + std::size_t{width} * 2, 0, rowBytes - std::size_t{width} * 2);
}

void StepRow8(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint32_t step,
              std::size_t rowBytes) {
  StepRow<1>(source, dest, width, step);
  std::memset(dest + width, 0, rowBytes - width);
}

}  // namespace movielib::imaging
