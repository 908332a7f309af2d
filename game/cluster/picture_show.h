// What the credits and the console's pictures share: a picture shown over
// the view with the slow blend, and the way back to the card the player was
// on.
#pragma once

#include <cstdint>

#include "res/res.h"
#include "gfx/rect.h"
#include "script/picture_services.h"

namespace game {

class ACluster;
class ADisplay;

inline constexpr ResType kPictureType = ResTypeFromText("tBMP");
// The blend the credits and the console's pictures come in with, and its
// time.
inline constexpr std::int16_t kPictureBlendCode = 16;
inline constexpr std::int16_t kPictureBlendMs = 4000;

// Draws the picture into the rectangle of the card page and shows it with
// the blend over the whole view (the display-update scripts as they are
// set). resetLock ends every lock level at the unlock.
void ShowPictureInView(ADisplay& display, ResRef picture, const Rect& into, bool resetLock);

// The display's transition speed and time, put back when the scope ends.
class TransitionSettingsScope {
 public:
  explicit TransitionSettingsScope(ADisplay& display);
  ~TransitionSettingsScope();
  TransitionSettingsScope(const TransitionSettingsScope&) = delete;
  TransitionSettingsScope& operator=(const TransitionSettingsScope&) = delete;

 private:
  ADisplay& display_;
  std::int16_t speed_;
  std::int16_t time_;
};

// Stops the foreground sound and brings the card of CurrentStackID and
// CurrentCardID back (posted).
void ReturnToCurrentCard(ACluster& cluster);

}  // namespace game
