// The frame window covers the screen and shows the program's picture (the
// window port) in its middle, black around it. Tests name points of the
// picture; these give the frame window's points that show them, where a
// test clicks and reads.
#pragma once

#include "app/application.h"
#include "win/user.h"
#include "window/window.h"

namespace framework::test_support {

// The picture's top-left corner in the main frame window.
inline POINT PictureOrigin() {
  const TApplication* application = TApplication::Get();
  const TWindow* window = application != nullptr ? application->GetMainWindow() : nullptr;
  if (window == nullptr) return POINT{0, 0};
  return POINT{window->GetPortRect().left, window->GetPortRect().top};
}

// The frame window's point that shows the picture's point (x, y).
inline POINT OnFrame(int x, int y) {
  const POINT origin = PictureOrigin();
  return POINT{origin.x + x, origin.y + y};
}

}  // namespace framework::test_support
