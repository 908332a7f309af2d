#include "effects/directional_effect.h"

#include <algorithm>

namespace game {
namespace {

// The span the moving edge covers: the extent less the offset, the offset
// held to the extent so that a stray offset neither gives a negative span
// (an effect that would run for minutes) nor moves past the edge.
std::uint32_t Span(int extent, std::int16_t offset) {
  const int held = std::clamp<int>(offset, -1, std::max(extent, 0));
  return static_cast<std::uint32_t>(std::max(extent - held, 0));
}

}  // namespace

void ADirectionalEffect::Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect,
                              std::uint16_t n) {
  AEffect::Init(source, destination, scratch, rect, n);
  xIncrement_ = (Span(rect_.right - rect_.left, offset_) << 16) / duration_;
  yIncrement_ = (Span(rect_.bottom - rect_.top, offset_) << 16) / duration_;
}

std::int16_t ADirectionalEffect::X(std::uint16_t t) const {
  if (t >= duration_) return rect_.right;
  return static_cast<std::int16_t>(rect_.left + static_cast<std::int32_t>((std::uint32_t{t} * xIncrement_) >> 16));
}

std::int16_t ADirectionalEffect::Y(std::uint16_t t) const {
  if (t >= duration_) return rect_.bottom;
  return static_cast<std::int16_t>(rect_.top + static_cast<std::int32_t>((std::uint32_t{t} * yIncrement_) >> 16));
}

std::int16_t ADirectionalEffect::Step(std::uint16_t t, GfxRegion region) {
  // Frames past the end are the end: counting back from it must not wrap.
  t = std::min(t, duration_);
  if (source_ != nullptr && destination_ != nullptr) {
    Advance(t);
    Draw(region);
  }
  return t >= duration_ ? 1 : 0;
}

void ADirectionalEffect::CopyToDestination(const Rect& from, const Rect& to) const {
  if (from.right <= from.left || from.bottom <= from.top) return;
  gfxCopyBits(destination_, source_, &to, &from, kGfxModeCopy);
}

void ADirectionalEffect::AddRect(GfxRegion region, const Rect& rect) {
  if (region != 0 && rect.right > rect.left && rect.bottom > rect.top) rgnUnionRect(region, &rect);
}

}  // namespace game
