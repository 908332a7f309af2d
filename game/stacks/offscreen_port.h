// An offscreen port the stacks draw into or keep pixels in: made at the
// display's best depth (or a depth of the caller's) and locked for as long
// as it lives, then unlocked and disposed of, on every path.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/gfx.h"

namespace game {

struct OffscreenPortDisposer {
  void operator()(GfxPort* port) const;
};
using OffscreenPort = std::unique_ptr<GfxPort, OffscreenPortDisposer>;

inline constexpr std::int16_t kDisplaysBestDepth = 0;

// Null when the port cannot be made or locked; the graphics error is then
// left in error (when given).
OffscreenPort MakeOffscreenPort(std::int16_t width, std::int16_t height, GfxErr* error = nullptr,
                                std::int16_t depth = kDisplaysBestDepth);

}  // namespace game
