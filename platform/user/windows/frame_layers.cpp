/*
 * Builds the list of layers that make up a top-level window's frame: the window itself, its
 * visible children recursively, then the pop-ups it owns with their own children. Each layer is
 * clipped to the part its parent shows, and all coordinates are offsets within the top-level
 * client area.
 */
#include "user/windows/frame_layers.h"

#include "gdi/dc_access.h"
#include "user/windows/child_windows.h"
#include "user/windows/owned_popups.h"

namespace platform::user {
namespace {

// The window goes in before its children, and the children go in reverse creation order, so the
// first-made child and its subtree come last and lie on top. With origin (10,20), a child rect
// (5,5,15,25) is placed at (15,25,25,45) and then clipped to visible; a child clipped to nothing
// is skipped along with all its descendants.
void CollectLayers(HWND window, POINT origin, RECT visible, std::vector<FrameLayer>& out) {
  out.push_back(FrameLayer{window, origin, visible});
  const std::vector<ChildPlacement> children = VisibleChildrenOf(window);
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    const RECT placed{origin.x + child->rect.left, origin.y + child->rect.top, origin.x + child->rect.right,
                      origin.y + child->rect.bottom};
    const RECT shown = platform::gdi::IntersectRects(placed, visible);
    if (!platform::gdi::IsEmptyRect(shown)) CollectLayers(child->window, POINT{placed.left, placed.top}, shown, out);
  }
}

}  // namespace

std::vector<FrameLayer> FrameLayersOf(HWND topLevel) {
  RECT client{};
  // A window whose client rect cannot be read yields no layers.
  if (!GetClientRect(topLevel, &client)) return {};
  std::vector<FrameLayer> layers;
  CollectLayers(topLevel, POINT{0, 0}, client, layers);
  // The pop-ups it owns lie over it and its children, each with its own.
  std::vector<std::pair<HWND, RECT>> popups;
  {
    // The lock is held only while pop-up rects are read; CollectLayers runs after it is released,
    // because VisibleChildrenOf takes the same lock.
    std::lock_guard lock(State().mutex);
    const Window* host = FindWindowRecord(topLevel);
    if (host == nullptr) return layers;
    for (HWND popup : ComposedPopupsOf(topLevel)) {
      const RECT& rect = FindWindowRecord(popup)->rect;
      // Makes the pop-up rect relative to the host's rect: with the host at left 100, top 50, a
      // pop-up at (130,70,230,150) becomes (30,20,130,100).
      popups.emplace_back(popup, RECT{rect.left - host->rect.left, rect.top - host->rect.top,
                                      rect.right - host->rect.left, rect.bottom - host->rect.top});
    }
  }
  for (const auto& [popup, placed] : popups) {
    // A pop-up shows only within the top-level window's client area.
    const RECT shown = platform::gdi::IntersectRects(placed, client);
    if (!platform::gdi::IsEmptyRect(shown)) CollectLayers(popup, POINT{placed.left, placed.top}, shown, layers);
  }
  return layers;
}

}  // namespace platform::user
