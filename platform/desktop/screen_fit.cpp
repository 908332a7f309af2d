// Fitting the emulated screen into the real display.
#include "desktop/screen_fit.h"

#include <algorithm>

namespace platform::desktop {

Placement FitScreen(int screenWidth, int screenHeight, int displayWidth, int displayHeight) {
  // Any size of zero or less gives an empty placement, and DisplayToScreen maps that placement to
  // (0, 0).
  if (screenWidth <= 0 || screenHeight <= 0 || displayWidth <= 0 || displayHeight <= 0) return {};
  // The whole factor is the smaller of the two integer quotients; for example 640 x 480 on 1920 x
  // 1080 gives min(3, 2) = 2, so 1280 x 960 at (320, 60).
  const int factor = std::min(displayWidth / screenWidth, displayHeight / screenHeight);
  Placement placed{0, 0, screenWidth * factor, screenHeight * factor};
  // Factor 0 means the display is smaller in some direction; for example 640 x 480 on 320 x 200
  // gives 640 * 200 / 480 = 266 wide, so 266 x 200 at x = 27.
  if (factor == 0) {
    const long long widthIfFullHeight = static_cast<long long>(screenWidth) * displayHeight / screenHeight;
    if (widthIfFullHeight <= displayWidth) {
      placed.width = std::max(static_cast<int>(widthIfFullHeight), 1);
      placed.height = displayHeight;
    } else {
      placed.width = displayWidth;
      placed.height = std::max(static_cast<int>(static_cast<long long>(screenHeight) * displayWidth / screenWidth), 1);
    }
  }
  placed.x = (displayWidth - placed.width) / 2;
  placed.y = (displayHeight - placed.height) / 2;
  return placed;
}

POINT DisplayToScreen(const Placement& placed, int screenWidth, int screenHeight, int x, int y) {
  if (placed.width <= 0 || placed.height <= 0) return POINT{0, 0};
  // For example, the doubled placement at x = 320 maps display x 322 to (322 - 320) * 640 / 1280 =
  // 1, and a bar point left of it goes below 0 and is clamped to 0.
  const auto scale = [](int from, int origin, int extent, int size) {
    const long long scaled = static_cast<long long>(from - origin) * size;
    // Rounded down, also left of or above the screen.
    const long long point = scaled >= 0 ? scaled / extent : -((-scaled + extent - 1) / extent);
    return static_cast<LONG>(std::clamp<long long>(point, 0, size - 1));
  };
  return POINT{scale(x, placed.x, placed.width, screenWidth), scale(y, placed.y, placed.height, screenHeight)};
}

}  // namespace platform::desktop
