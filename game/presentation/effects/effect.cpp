/*
 * Base setup that each derived effect's Init calls first.
 */
#include "effects/effect.h"

namespace game {

void AEffect::Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) {
  source_ = source;
  destination_ = destination;
  scratch_ = scratch;
  rect_ = rect;
  // 0 becomes 1, so derived Inits can divide by duration_.
  duration_ = n == 0 ? 1 : n;
}

}  // namespace game
