// One row of the cross-fade of 16-bit 5-5-5 pictures: each channel of the
// output lies alpha/256 of the way from the new pixel to the old one,
// out = ((n + floor((o - n) * alpha / 256) + 5) & 0xF8) >> 3 with o and n
// the channels shifted left by 3; bit 15 of the output is 0. The vector
// form (SSE2, eight pixels at a time, or sixteen where the processor has
// AVX2) gives the same pixels as the plain one beside it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace game {

void CrossFadeRowPlain(const std::uint16_t* oldPixels, const std::uint16_t* newPixels, std::uint16_t* out,
                       std::size_t count, std::int32_t alpha);
// The vector form where the processor has one, else the plain form.
void CrossFadeRow(const std::uint16_t* oldPixels, const std::uint16_t* newPixels, std::uint16_t* out,
                  std::size_t count, std::int32_t alpha);
bool CrossFadeIsVector();

}  // namespace game
