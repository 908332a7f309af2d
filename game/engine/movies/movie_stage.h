// What the game's movies ask of the display they play over: the window they
// are shown in, where a point of the card view lies in that window, the
// last frame of a movie kept in the card picture, and the window's screen
// region, which leaves the movies' area alone. The cluster's display
// answers; tests give their own window.
#pragma once

#include <cstdint>

#include "gfx/rect.h"
#include "gfx/region/region.h"
#include "win/user.h"

namespace game {

class MovieStage {
 public:
  virtual ~MovieStage() = default;
  // Null when there is no window yet.
  virtual HWND MovieWindow() = 0;
  // A point of the card view (the buffer page) in the window's client area.
  virtual Point ViewToWindow(Point point) = 0;
  // The pixels of the window under the rectangle (view coordinates) are
  // kept in the card picture.
  virtual void KeepInCard(const Rect& rect) = 0;
  // The window's screen region becomes the view less the region.
  virtual void ExcludeFromScreen(GfxRegion movies) = 0;
};

}  // namespace game
