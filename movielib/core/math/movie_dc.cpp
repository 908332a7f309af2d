/*
 * Sets up a window DC with its origin at a rectangle's corner and clipped to that rectangle,
 * handing it out only when the clip is not empty. It also adds rectangles to a region through a
 * scratch region the caller owns.
 */
#include "core/math/movie_dc.h"

#include <cstdint>

#include "core/math/saturate.h"

namespace movielib::core {

int GetMovieDC(HWND window, RECT* rect, HDC* dc) {
  *dc = nullptr;
  // Linux: the layer's window DC already clips children and siblings as the window's styles say.
  HDC windowDc = GetDC(window);
  if (windowDc == nullptr) return ERROR;
  SetViewportOrgEx(windowDc, rect->left, rect->top, nullptr);
  // The extents are taken in 64 bits and saturated, so {20, 10, 120, 60} becomes {0, 0, 100, 50}
  // without overflow.
  const RECT moved{0, 0, SaturateToInt32(std::int64_t{rect->right} - rect->left),
                   SaturateToInt32(std::int64_t{rect->bottom} - rect->top)};
  *rect = moved;
  const int type = IntersectClipRect(windowDc, 0, 0, moved.right, moved.bottom);
  if (type == ERROR || type == NULLREGION) {
    ReleaseDC(window, windowDc);
    return type;
  }
  *dc = windowDc;
  return type;
}

int AddRectToRegion(HRGN region, HRGN scratch, const RECT* rect) {
  SetRectRgn(scratch, rect->left, rect->top, rect->right, rect->bottom);
  return CombineRgn(region, region, scratch, RGN_OR);
}

}  // namespace movielib::core
