#include "effects/pans.h"

#include <algorithm>

namespace game {

void Pan::Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) {
  // The offset never reaches past the rectangle along the pan.
  const OffsetPan pan = GetOffsetPan();
  const bool vertical = pan == OffsetPan::kUp || pan == OffsetPan::kDown;
  const int extent = vertical ? rect.bottom - rect.top : rect.right - rect.left;
  offset_ = static_cast<std::int16_t>(std::clamp<int>(offset_, -1, std::max(extent, 0)));
  ADirectionalEffect::Init(source, destination, scratch, rect, n);
  from_ = rect_;
  to_ = rect_;
  dx_ = 0;
  dy_ = 0;
  Prepare();
}

void Pan::Draw(GfxRegion region) {
  if (dx_ != 0 || dy_ != 0) gfxScrollRect(&rect_, dx_, dy_, 0);
  CopyToDestination(from_, to_);
  AddRect(region, rect_);
}

void PanLeft::Prepare() {
  from_.right = from_.left;
  to_.left = to_.right;
}

void PanLeft::Advance(std::uint16_t t) {
  from_.left = from_.right;
  from_.right = X(t);
  dx_ = static_cast<std::int16_t>(from_.left - from_.right);
  to_.left = static_cast<std::int16_t>(to_.right + dx_);
}

void PanRight::Prepare() {
  from_.left = from_.right;
  to_.right = to_.left;
}

void PanRight::Advance(std::uint16_t t) {
  from_.right = from_.left;
  from_.left = X(FromEnd(t));
  dx_ = static_cast<std::int16_t>(from_.right - from_.left);
  to_.right = static_cast<std::int16_t>(to_.left + dx_);
}

void PanUp::Prepare() {
  from_.bottom = from_.top;
  to_.top = to_.bottom;
}

void PanUp::Advance(std::uint16_t t) {
  from_.top = from_.bottom;
  from_.bottom = Y(t);
  dy_ = static_cast<std::int16_t>(from_.top - from_.bottom);
  to_.top = static_cast<std::int16_t>(to_.bottom + dy_);
}

void PanDown::Prepare() {
  from_.top = from_.bottom;
  to_.bottom = to_.top;
}

void PanDown::Advance(std::uint16_t t) {
  from_.bottom = from_.top;
  from_.top = Y(FromEnd(t));
  dy_ = static_cast<std::int16_t>(from_.bottom - from_.top);
  to_.bottom = static_cast<std::int16_t>(to_.top + dy_);
}

void PanLeftOffset::Prepare() {
  from_.left = static_cast<std::int16_t>(from_.left + Offset());
  from_.right = from_.left;
  to_.left = to_.right;
}

void PanLeftOffset::Advance(std::uint16_t t) {
  from_.left = from_.right;
  std::int16_t b = X(t);
  b = b == rect_.right ? rect_.right : static_cast<std::int16_t>(b + Offset());
  from_.right = b;
  dx_ = static_cast<std::int16_t>(from_.left - b);
  to_.left = static_cast<std::int16_t>(to_.right + dx_);
}

void PanRightOffset::Prepare() {
  from_.right = static_cast<std::int16_t>(from_.right - Offset());
  from_.left = from_.right;
  to_.right = to_.left;
}

void PanRightOffset::Advance(std::uint16_t t) {
  from_.right = from_.left;
  std::int16_t b = X(FromEnd(t));
  if (b == rect_.right) b = static_cast<std::int16_t>(b - Offset());
  from_.left = b;
  dx_ = static_cast<std::int16_t>(from_.right - b);
  to_.right = static_cast<std::int16_t>(to_.left + dx_);
}

void PanUpOffset::Prepare() {
  from_.top = static_cast<std::int16_t>(from_.top + Offset());
  from_.bottom = from_.top;
  to_.top = to_.bottom;
}

void PanUpOffset::Advance(std::uint16_t t) {
  from_.top = from_.bottom;
  std::int16_t b = Y(t);
  b = b == rect_.bottom ? rect_.bottom : static_cast<std::int16_t>(b + Offset());
  from_.bottom = b;
  dy_ = static_cast<std::int16_t>(from_.top - b);
  to_.top = static_cast<std::int16_t>(to_.bottom + dy_);
}

void PanDownOffset::Prepare() {
  from_.bottom = static_cast<std::int16_t>(from_.bottom - Offset());
  from_.top = from_.bottom;
  to_.bottom = to_.top;
}

void PanDownOffset::Advance(std::uint16_t t) {
  from_.bottom = from_.top;
  std::int16_t b = Y(FromEnd(t));
  if (b == rect_.bottom) b = static_cast<std::int16_t>(b - Offset());
  from_.top = b;
  dy_ = static_cast<std::int16_t>(from_.bottom - b);
  to_.bottom = static_cast<std::int16_t>(to_.top + dy_);
}

}  // namespace game
