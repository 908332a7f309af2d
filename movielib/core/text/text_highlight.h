// Where a highlighted range of characters lies on a sample's picture, from
// the sample's line records and character positions, and how it is painted:
// as a mask of one byte per picture pixel (filled for "solid", inverted for
// "invert", a frame for "outline"), or, when text is rendered instead of
// the picture, as one rectangle per line.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "text/text_formats.h"
#include "win/types.h"

namespace cincore::text {

struct HighlightLayout {
  std::span<const TextLine> lines;
  std::span<const std::int16_t> positions;
  std::int16_t direction = 0;
  // The default text box: the picture's origin is its top-left corner.
  std::int32_t boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
};

inline constexpr std::uint8_t kMaskClearValue = 0x55;
inline constexpr std::uint8_t kMaskPaintValue = 0xFF;
inline constexpr std::uint8_t kMaskInvertValue = 0xFE;

enum class HighlightPaint { kSolid, kInvert, kOutline };

// Image mode: marks characters start .. start + count - 1 in the mask
// (width x height bytes, already cleared), never writing outside it. 1 when
// the range was laid out, 0 when the metrics cannot place it.
std::int32_t BuildHighlightMask(const HighlightLayout& layout, std::int32_t start, std::int32_t count,
                                HighlightPaint paint, std::uint8_t* mask, std::int32_t width, std::int32_t height);
// Text mode: the range's rectangle on each line (empty where the range
// does not reach), in picture coordinates. 1 or 0 as above.
std::int32_t BuildHighlightRects(const HighlightLayout& layout, std::int32_t start, std::int32_t count,
                                 std::vector<RECT>* rects);

// 24-bit pixels (red, green, blue): under mask 0xFF, pixels of the
// background colour become the highlight colour; under 0xFE every pixel is
// inverted. Colours are COLORREFs.
void PaintHighlight(std::uint8_t* rgb, const std::uint8_t* mask, std::size_t pixels, std::uint32_t background,
                    std::uint32_t highlight);

}  // namespace cincore::text
