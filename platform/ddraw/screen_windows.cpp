/*
 * Keeps the emulated screen and the shown windows' backing surfaces consistent.
 * ShownTopLevelWindows lists visible top-level windows with their screen rectangles. WindowAreas
 * walks them from the last one listed to the first, giving each the part of the screen not covered
 * by those after it. PullWindowsOntoScreen copies each window's pixels onto the screen in list
 * order, so later windows overwrite earlier ones. PushScreenToWindows copies back only the part of
 * an area each window actually shows. Both list the windows before taking the GDI lock.
 */
#include "ddraw/screen_windows.h"

#include <vector>

#include "ddraw/pixel_ops.h"
#include "gdi/display.h"
#include "gdi/dc_access.h"
#include "gdi/gdi_objects.h"
#include "gdi/window_surface.h"
#include "win/user.h"

namespace platform::ddraw {
namespace {

constexpr std::uint8_t kSourceCopy = 0xCC;

struct ShownWindow {
  HWND window;
  RECT onScreen;
};

// Shown top-level windows, bottom first.
std::vector<ShownWindow> ShownTopLevelWindows() {
  std::vector<ShownWindow> shown;
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        RECT rect{};
        // Hidden windows, and windows whose rectangle cannot be read, are skipped; returning TRUE
        // keeps the enumeration going.
        if (IsWindowVisible(window) && GetWindowRect(window, &rect)) {
          reinterpret_cast<std::vector<ShownWindow>*>(param)->push_back({window, rect});
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&shown));
  return shown;
}

HWND TopLevelOf(HWND window) {
  while (window != nullptr && (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) != 0) window = GetParent(window);
  return window;
}

// Area inside the screen where each shown window is the one seen.
std::vector<std::pair<HWND, gdi::Region>> WindowAreas(const std::vector<ShownWindow>& shown) {
  std::vector<std::pair<HWND, gdi::Region>> areas;
  gdi::Region covered;
  const gdi::Region screen(ScreenBounds());
  // Covered grows by the whole window rectangle, not only its on-screen part. With a last window
  // at (0,0,100,100) and one before it at (50,0,150,100), the earlier one gets only x from 100 to
  // 150.
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    gdi::Region area = gdi::Region::Intersect(gdi::Region(it->onScreen), screen);
    area -= covered;
    covered |= gdi::Region(it->onScreen);
    areas.emplace_back(it->window, std::move(area));
  }
  return areas;
}

RECT Offset(const RECT& rect, LONG dx, LONG dy) {
  return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

}  // namespace

RECT ScreenBounds() {
  const gdi::DisplayMode mode = gdi::ReadDisplayMode();
  return RECT{0, 0, mode.width, mode.height};
}

gdi::Region VisibleScreenArea(HWND window) {
  const HWND top = TopLevelOf(window);
  RECT rect{};
  // The window's own rectangle is used, so a child is limited to its own area within its top-level
  // window's visible part.
  if (top == nullptr || !IsWindowVisible(window) || !GetWindowRect(window, &rect)) return {};
  for (auto& [shownWindow, area] : WindowAreas(ShownTopLevelWindows())) {
    if (shownWindow == top) return gdi::Region::Intersect(area, gdi::Region(rect));
  }
  return {};
}

void PullWindowsOntoScreen(const RECT& area) {
  const std::vector<ShownWindow> shown = ShownTopLevelWindows();
  auto lock = gdi::LockGdi();
  gdi::Surface& screen = gdi::ScreenSurface();
  for (const ShownWindow& each : shown) {
    const RECT part = gdi::IntersectRects(each.onScreen, area);
    const gdi::Surface* pixels = gdi::WindowSurface(each.window);
    if (pixels == nullptr || gdi::IsEmptyRect(part)) continue;
    // The source rectangle is the same part moved into window coordinates: for a window at
    // (100,50), part (120,60,140,80) is read from (20,10,40,30).
    CombinePixels(screen, part, pixels, Offset(part, -each.onScreen.left, -each.onScreen.top), kSourceCopy,
                  nullptr);
  }
}

void PushScreenToWindows(const RECT& area) {
  const std::vector<ShownWindow> shown = ShownTopLevelWindows();
  const auto areas = WindowAreas(shown);
  auto lock = gdi::LockGdi();
  const gdi::Surface& screen = gdi::ScreenSurface();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // areas run top first, shown bottom first.
    const gdi::Region& seen = areas[shown.size() - 1 - i].second;
    gdi::Region changed = gdi::Region::Intersect(seen, gdi::Region(area));
    gdi::Surface* pixels = gdi::WindowSurface(shown[i].window);
    if (pixels == nullptr || changed.IsEmpty()) continue;
    const LONG dx = -shown[i].onScreen.left;
    const LONG dy = -shown[i].onScreen.top;
    // A region that cannot be moved is skipped, so that window is left untouched.
    if (!changed.Offset(dx, dy)) continue;
    const RECT box = changed.Bounds();
    // The box is in window coordinates and is read from the screen shifted back. changed is passed
    // as the clip, so only the visible part, not its whole bounding box, is overwritten.
    CombinePixels(*pixels, box, &screen, Offset(box, -dx, -dy), kSourceCopy, &changed);
  }
}

}  // namespace platform::ddraw
