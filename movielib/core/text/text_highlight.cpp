/*
 * Turns a range of characters into one rectangle for each line it touches, then either paints
 * those rectangles into a byte mask, stores them per line, or applies a mask to 24-bit pixels.
 * Each rectangle comes from the line's first character, top, width and height and from the
 * per-character offsets along the line. LayOut does the placement for both builders and hands each
 * rectangle to a callback, so mask output and rectangle output share one set of bounds checks. A
 * mask from BuildHighlightMask is meant for PaintHighlight, which acts only on the paint and
 * invert values and leaves cleared bytes as they are.
 */
#include "text/text_highlight.h"

#include <algorithm>
#include <cstring>

namespace cincore::text {
namespace {

// Calls place(line, rect) for each line the range reaches; 0 when the
// metrics cannot place it.
template <typename Place>
std::int32_t LayOut(const HighlightLayout& layout, std::int32_t start, std::int32_t count, Place place) {
  const auto lineCount = static_cast<std::int32_t>(layout.lines.size());
  const auto characters = static_cast<std::int32_t>(layout.positions.size());
  // Rejects an empty layout, a range that begins before the first line, negative inputs and a
  // range running past the last position. The sum is widened to 64 bits, so start 0x7FFFFFF0 with
  // count 0x20 cannot wrap.
  if (lineCount == 0 || layout.positions.empty() || layout.lines[0].first > start || start < 0 || count < 0 ||
      std::int64_t{start} + count > characters)
    return 0;
  // Any direction other than these three fails the whole range instead of drawing nothing.
  if (layout.direction != kLeftToRight && layout.direction != kTopToBottom && layout.direction != kRightToLeft)
    return 0;
  const std::int16_t* cdat = layout.positions.data();
  // p is the next character to place. The loop ends once count reaches zero or the lines run out.
  std::int32_t p = start;
  for (std::int32_t i = 0; i < lineCount && count > 0; ++i) {
    const TextLine& line = layout.lines[static_cast<std::size_t>(i)];
    // A line ends where the next one begins; the last line runs to the end of the positions.
    const std::int32_t end = i + 1 < lineCount ? layout.lines[static_cast<std::size_t>(i + 1)].first : characters;
    // p only moves forward, so each line is visited in order and holds at most one piece of the
    // range.
    if (p < line.first || p >= end) continue;
    // n is the part of the range on this line. For example, a line covering 10..20 with p 15 and
    // count 8 gives n 5 and endsLine true, which leaves 3 characters for the next line.
    const std::int32_t n = std::min(end - p, count);
    const bool endsLine = p + n == end;
    // Positions past the ones the sample gives cannot be placed.
    if (line.first >= characters || (!endsLine && p + n >= characters)) return 0;
    RECT r{};
    switch (layout.direction) {
      case kLeftToRight:
        r.left = cdat[p];
        r.top = line.top;
        // A run that reaches the end of its line stops at the line's start offset plus its width,
        // since no later position exists on that line. Any other run stops at the position of the
        // first character after it.
        r.right = endsLine ? cdat[line.first] + line.width : cdat[p + n];
        r.bottom = line.top + line.height;
        break;
      case kTopToBottom:
        // In vertical text the line's top and width give the horizontal span, and positions run
        // downward.
        r.left = line.top;
        r.top = cdat[p];
        r.right = line.top + line.width;
        r.bottom = endsLine ? cdat[line.first] + line.height : cdat[p + n];
        break;
      default:  // right to left
        // Right to left, a position marks a character's right edge, so the run's left side is the
        // position after it, or the line start minus the width.
        r.left = endsLine ? cdat[line.first] - line.width : cdat[p + n];
        r.top = line.top;
        r.right = cdat[p];
        r.bottom = line.top + line.height;
        break;
    }
    // Clipped to the text box's right and bottom edges in sample coordinates, then shifted so the
    // box's top-left corner becomes the picture origin.
    r.right = std::min<LONG>(r.right, layout.boxRight);
    r.bottom = std::min<LONG>(r.bottom, layout.boxBottom);
    r.left -= layout.boxLeft;
    r.right -= layout.boxLeft;
    r.top -= layout.boxTop;
    r.bottom -= layout.boxTop;
    place(i, r);
    p += n;
    count -= n;
  }
  // 1 also when count is 0 and no line was placed.
  return 1;
}

}  // namespace

std::int32_t BuildHighlightMask(const HighlightLayout& layout, std::int32_t start, std::int32_t count,
                                HighlightPaint paint, std::uint8_t* mask, std::int32_t width, std::int32_t height) {
  // A bad buffer fails before layout; a 0 from LayOut is passed back unchanged.
  if (mask == nullptr || width <= 0 || height <= 0) return 0;
  return LayOut(layout, start, count, [&](std::int32_t, const RECT& r) {
    // Frame edges may fall outside the picture, so single pixels there are dropped.
    auto set = [&](LONG x, LONG y, std::uint8_t value) {
      if (x >= 0 && x < width && y >= 0 && y < height) mask[static_cast<std::size_t>(y) * width + x] = value;
    };
    // What lies outside the picture is left out, not written past it.
    const LONG left = std::max<LONG>(r.left, 0);
    const LONG right = std::min<LONG>(r.right, width);
    const LONG top = std::max<LONG>(r.top, 0);
    const LONG bottom = std::min<LONG>(r.bottom, height);
    if (paint != HighlightPaint::kOutline) {
      // Solid and invert both fill; the byte chosen here decides what PaintHighlight does with the
      // pixel.
      const std::uint8_t value = paint == HighlightPaint::kSolid ? kMaskPaintValue : kMaskInvertValue;
      for (LONG y = top; y < bottom && left < right; ++y)
        std::memset(mask + static_cast<std::size_t>(y) * width + left, value, static_cast<std::size_t>(right - left));
      return;
    }
    // A rectangle with no area gets no frame.
    if (r.top >= r.bottom || r.left >= r.right) return;
    for (LONG x = r.left; x < r.right; ++x) {
      set(x, r.top, kMaskPaintValue);
      set(x, r.bottom - 1, kMaskPaintValue);
    }
    for (LONG y = r.top; y < r.bottom; ++y) {
      set(r.left, y, kMaskPaintValue);
      set(r.right, y, kMaskPaintValue);
    }
  });
}

std::int32_t BuildHighlightRects(const HighlightLayout& layout, std::int32_t start, std::int32_t count,
                                 std::vector<RECT>* rects) {
  // Every line starts as an empty rectangle, so lines the range skips stay empty. rects is
  // dereferenced and must point to a vector.
  rects->assign(layout.lines.size(), RECT{});
  return LayOut(layout, start, count,
                [&](std::int32_t line, const RECT& r) { (*rects)[static_cast<std::size_t>(line)] = r; });
}

void PaintHighlight(std::uint8_t* rgb, const std::uint8_t* mask, std::size_t pixels, std::uint32_t background,
                    std::uint32_t highlight) {
  // A COLORREF holds red in its low byte, then green, then blue, which matches the red, green,
  // blue pixel order.
  const std::uint8_t bg[3] = {static_cast<std::uint8_t>(background), static_cast<std::uint8_t>(background >> 8),
                              static_cast<std::uint8_t>(background >> 16)};
  const std::uint8_t hi[3] = {static_cast<std::uint8_t>(highlight), static_cast<std::uint8_t>(highlight >> 8),
                              static_cast<std::uint8_t>(highlight >> 16)};
  // mask holds one byte per pixel, and rgb moves 3 bytes for each mask byte.
  for (std::size_t i = 0; i < pixels; ++i, rgb += 3) {
    const std::uint8_t m = mask[i];
    if (m == kMaskPaintValue) {
      // Only pixels that exactly match the background change, so glyph pixels stay visible over
      // the highlight.
      if (rgb[0] == bg[0] && rgb[1] == bg[1] && rgb[2] == bg[2]) std::memcpy(rgb, hi, 3);
    } else if (m == kMaskInvertValue) {
      // Each channel is inverted, e.g. (10, 200, 255) becomes (245, 55, 0).
      rgb[0] = static_cast<std::uint8_t>(255 - rgb[0]);
      rgb[1] = static_cast<std::uint8_t>(255 - rgb[1]);
      rgb[2] = static_cast<std::uint8_t>(255 - rgb[2]);
    }
  }
}

}  // namespace cincore::text
