#include "effects/effect.h"

namespace game {

void AEffect::Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) {
  source_ = source;
  destination_ = destination;
  scratch_ = scratch;
  rect_ = rect;
  duration_ = n == 0 ? 1 : n;
}

std::int16_t ImmediateEffect::Step(std::uint16_t /*t*/, GfxRegion region) {
  if (source_ == nullptr || destination_ == nullptr) return 1;
  gfxCopyBits(destination_, source_, &rect_, &rect_, kGfxModeCopy);
  if (region != 0) rgnUnionRect(region, &rect_);
  return 1;
}

}  // namespace game
