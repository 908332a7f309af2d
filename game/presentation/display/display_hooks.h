// What the display asks of the rest of the game while it flushes and draws:
// the current card's display-update scripts, the foreground sound that
// waits for the flush, the movies over the card, the hotspot under the
// pointer. The cluster answers; without it the display has none of them.
#pragma once

#include <cstdint>

#include "gfx/region/region.h"

namespace game {

class DisplayHooks {
 public:
  virtual ~DisplayHooks() = default;
  // Runs the current card's display-update scripts inline.
  virtual void RunDisplayScripts() {}
  // Starts the foreground sound deferred to the flush, if any.
  virtual void StartDeferredForeground() {}
  // The area the visible movies cover, which card drawing leaves alone; 0
  // or an empty region when there are none. Owned by the movies.
  virtual GfxRegion MovieRegion() { return 0; }
  virtual void HideAllMovies() {}
  // The transition offset of the hotspot under the pointer; -1 when none.
  virtual std::int16_t HoveredTransitionOffset() { return -1; }
  // Water turned back on: the current card's first water list entry again,
  // when a card is shown.
  virtual void ActivateFirstWater() {}
};

}  // namespace game
