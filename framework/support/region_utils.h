// Region tests the framework shares.
#pragma once

#include <cstdint>

#include "gfx/region/region.h"

// 1 when the region and the rect overlap; 0 when not, and on any region
// error (reported).
std::int16_t rgnIntersectsRect(GfxRegion region, const Rect* rect);
