// The desktop pointer. Call these without holding the window manager's lock.
//
// The window manager says which pointer it wants from any thread; the
// desktop thread has the driver show it at the next chance.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "win/user.h"

namespace platform::desktop {

// A cursor's picture: a system cursor, or monochrome AND and XOR planes
// with rows padded to 16 bits, top row first.
struct CursorShape {
  int systemId = 0;  // the IDC_ number of a system cursor, else 0
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<std::uint8_t> andPlane;
  std::vector<std::uint8_t> xorPlane;

  int RowBytes() const { return (width + 15) / 16 * 2; }
};

// The shape as a screen shown at shownWidth x shownHeight real pixels for
// its screenWidth x screenHeight pixels shows it: each real pixel takes the
// shape's pixel under it (the nearest), the hot spot moves with the
// picture. A drawn cursor so keeps its size against the picture whatever
// the display's scale; a system cursor is the desktop's own and stays as it
// is.
CursorShape ScaleCursorShape(const CursorShape& shape, int shownWidth, int screenWidth, int shownHeight,
                             int screenHeight);

// The pointer wanted now: key names the shape (0 or visible false: none).
void WantCursor(std::uint64_t key, std::shared_ptr<const CursorShape> shape, bool visible);
// The shape behind key is gone; what the driver made of it is freed.
void ForgetCursor(std::uint64_t key);
// On the desktop thread: makes the desktop show the wanted pointer.
void SyncCursor();
// The same, for a caller known to be on the desktop thread.
void SyncCursorOnDesktopThread();
// The pointer goes to a screen point: GetCursorPos reports it at once, and
// over a window shown on the desktop the desktop pointer moves there too.
void WarpCursor(POINT screenPoint);

}  // namespace platform::desktop
