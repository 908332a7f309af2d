/*
 * Drives the stepped cross-fade. Init takes pixel views of the three pages and resets alpha to
 * 255, and each Step blends the pages' whole overlap into the scratch page at the current alpha,
 * then lowers it.
 */
#include "effects/blend_mmx.h"

#include <algorithm>

#include "effects/cross_fade_kernel.h"

namespace game {

BlendMMX::BlendMMX(ADisplay& display, std::int16_t mode)
    : ANonDirectionalEffect(display), alphaStep_(mode == 0 ? 32 : mode == 1 ? 16 : 8) {
  usesScratch_ = 1;
  timeBased_ = 0;
}

void BlendMMX::Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) {
  ANonDirectionalEffect::Init(source, destination, scratch, rect, n);
  old_ = PortPixels::Of(destination);
  new_ = PortPixels::Of(source);
  out_ = PortPixels::Of(scratch);
  alpha_ = 255;
}

std::int16_t BlendMMX::Step(std::uint16_t /*t*/, GfxRegion region) {
  if (alpha_ < 0) return 0;
  // The last drawn step snaps to 0 so it gives the new picture exactly. Speed 0 runs 255, 223,
  // ..., 63, then 31 becomes 0; the next call, at -32, draws nothing.
  if (alpha_ < alphaStep_) alpha_ = 0;
  const bool sixteenBits = old_.Depth() == 16 && new_.Depth() == 16 && out_.Depth() == 16;
  if (old_.Valid() && new_.Valid() && out_.Valid() && sixteenBits) {
    // The whole of what all three pages hold, row by row.
    const Rect& a = old_.Bounds();
    const Rect& b = new_.Bounds();
    const Rect& c = out_.Bounds();
    const int left = std::max({a.left, b.left, c.left});
    const int top = std::max({a.top, b.top, c.top});
    const int right = std::min({a.right, b.right, c.right});
    const int bottom = std::min({a.bottom, b.bottom, c.bottom});
    // Only the width needs a test: an empty height makes the row loop run zero times.
    if (right > left) {
      const auto width = static_cast<std::size_t>(right - left);
      for (int y = top; y < bottom; ++y)
        CrossFadeRow(old_.At16(left, y), new_.At16(left, y), out_.At16(left, y), width, alpha_);
    }
  }
  alpha_ -= alphaStep_;
  if (region != 0) rgnUnionRect(region, &rect_);
  return 0;
}

}  // namespace game
