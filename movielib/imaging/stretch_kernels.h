// The per-row stepping of the direct depths: destination pixel i takes
// source pixel floor(i x step / 65536). Padding bytes up to `rowBytes` are
// written as 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace movielib::imaging {

void StepRow32(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint32_t step);
void StepRow24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint32_t step);
void StepRow16(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint32_t step,
               std::size_t rowBytes);
void StepRow8(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint32_t step,
              std::size_t rowBytes);

}  // namespace movielib::imaging
