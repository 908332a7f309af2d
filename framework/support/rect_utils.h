// Placing one rectangle within another: centring and pinning, for items
// that keep within a limit and windows centred on the screen.
#pragma once

#include <cstdint>

#include "gfx/rect.h"

// Centres rect within limit across (horizontal) and/or down (vertical),
// keeping its size. Returns 1.
std::int16_t CenterRect(const Rect* limit, Rect* rect, std::int16_t horizontal, std::int16_t vertical);
// A rect smaller than the limit both ways moves just far enough to lie
// inside it; one larger both ways moves just far enough to cover it; both
// return 1. Any other rect (equal one way, or larger one way and smaller the
// other) stays and 0 is returned.
std::int16_t PinRect(const Rect* limit, Rect* rect);
// 1 when other is strictly narrower and strictly lower than rect, or
// strictly wider and strictly higher; else 0.
std::int16_t RectFits(const Rect* rect, const Rect* other);
