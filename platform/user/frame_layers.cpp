/*
 * Flattens a top-level window and its visible descendants into layers. Each layer holds its origin
 * in the top-level client area and the part left visible after clipping by every ancestor. A
 * parent comes before its children, which are walked in reverse of VisibleChildrenOf's order; a
 * child clipped away entirely is skipped along with its descendants.
 */
#include "user/frame_layers.h"

#include "gdi/dc_access.h"
#include "user/child_windows.h"

namespace platform::user {
namespace {

void CollectLayers(HWND window, POINT origin, RECT visible, std::vector<FrameLayer>& out) {
  out.push_back(FrameLayer{window, origin, visible});
  const std::vector<ChildPlacement> children = VisibleChildrenOf(window);
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    // Child rectangles are offsets in the parent's client area: origin (10,20) and a left edge of
    // 5 give placed.left 15.
    const RECT placed{origin.x + child->rect.left, origin.y + child->rect.top, origin.x + child->rect.right,
                      origin.y + child->rect.bottom};
    const RECT shown = platform::gdi::IntersectRects(placed, visible);
    if (!platform::gdi::IsEmptyRect(shown)) CollectLayers(child->window, POINT{placed.left, placed.top}, shown, out);
  }
}

}  // namespace

std::vector<FrameLayer> FrameLayersOf(HWND topLevel) {
  RECT client{};
  // A window whose client rectangle cannot be read yields no layers.
  if (!GetClientRect(topLevel, &client)) return {};
  std::vector<FrameLayer> layers;
  CollectLayers(topLevel, POINT{0, 0}, client, layers);
  return layers;
}

}  // namespace platform::user
