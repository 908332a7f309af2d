// The frame window covers the screen and shows the program's picture (the
// window port) in its middle, black around it. Tests name points of the
// picture; these give the frame window's points that show them, where a
// test clicks and reads, and the points of the desktop's frames that show
// them, at whatever scale the desktop shows the screen.
#pragma once

#include <algorithm>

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

// The point of a frame the desktop presented (width x height) that shows
// the picture's point (x, y): the desktop shows the screen, which the frame
// window covers, scaled by the largest whole factor that fits, centred,
// black bars around; the middle of the square a pixel became.
inline POINT OnShown(int width, int height, int x, int y) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  int factor = screenWidth > 0 && screenHeight > 0 ? std::min(width / screenWidth, height / screenHeight) : 1;
  if (factor < 1) factor = 1;
  const POINT at = OnFrame(x, y);
  return POINT{(width - screenWidth * factor) / 2 + at.x * factor + factor / 2,
               (height - screenHeight * factor) / 2 + at.y * factor + factor / 2};
}

}  // namespace framework::test_support
