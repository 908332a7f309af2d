// What a running script asks of the display: pictures, scrolls, queued
// transitions, the update lock, and the water and ambient animations.
#pragma once

#include <cstdint>

#include "gfx/rect.h"

namespace game {

// The whole card view.
inline constexpr Rect kViewRect{0, 0, 608, 392};

struct ScrollRequest {
  std::int16_t bitmapId = 0;
  Rect source;
  Rect destination;
  std::int16_t step = 0;  // +1 or -1
  std::int16_t start = 0;
  std::int16_t end = 0;
  std::int16_t vertical = 0;
  std::int16_t delay = 0;
};

class PictureServices {
 public:
  virtual ~PictureServices() = default;

  virtual void DrawBitmap(std::int16_t bitmapId) = 0;
  virtual void DrawBitmapRect(std::int16_t bitmapId, const Rect& rect) = 0;
  virtual void ScrollBitmap(const ScrollRequest& request) = 0;
  virtual void QueueEffect(std::int16_t code, const Rect& rect) = 0;
  virtual void LockUpdate() = 0;
  // True when this unlock flushed the display (the outermost unlock does:
  // update scripts, transitions, the copy to the screen). A forced unlock
  // drops every lock and flushes.
  virtual bool UnlockUpdate(bool force) = 0;
  virtual void MakeWater(std::int16_t sfxeId, std::int16_t type) = 0;
  // A card that goes away takes its water and ambient animation with it.
  virtual void ClearWater() = 0;
  virtual void ClearEverglades() = 0;
  // One step of the water and ambient animations.
  virtual void StepAmbientEffects() = 0;
  // The ambient sprites of the kind, up to n of them, in place of any.
  virtual void MakeEverglades(std::int16_t /*kind*/, std::int16_t /*n*/) {}
  // The debugging overlay in the strip under the view: the card's and the
  // movies' lines, the hotspots framed on screen, or both.
  virtual void DrawDebugOverlay(bool /*cardInfo*/, bool /*hotspotBoxes*/) {}
};

}  // namespace game
