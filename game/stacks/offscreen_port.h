// An offscreen port the stacks draw into or keep pixels in: made at the
// display's best depth and locked for as long as it lives, then unlocked
// and disposed of, on every path.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/gfx.h"

namespace game {

struct OffscreenPortDisposer {
  void operator()(GfxPort* port) const;
};
using OffscreenPort = std::unique_ptr<GfxPort, OffscreenPortDisposer>;

// Null when the port cannot be made or locked; the graphics error is then
// left in error (when given).
OffscreenPort MakeOffscreenPort(std::int16_t width, std::int16_t height, GfxErr* error = nullptr);

}  // namespace game
