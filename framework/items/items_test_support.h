// Window items for tests: one that paints its bounds in a colour, so that
// what reaches the screen can be read back, and helpers to build a page on
// the frame window.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"
#include "items/window_item.h"
#include "pages/page.h"

namespace framework::test_support {

// 0xRRGGBB as an engine colour.
inline GfxColor Colour(std::uint32_t rgb) {
  GfxColor colour;
  colour.SetRGB(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
  return colour;
}

class SolidItem : public TWindowItem {
 public:
  SolidItem(TEntity* parent, std::int16_t command, const Rect& bounds, std::uint32_t rgb, std::int16_t depth)
      : TWindowItem(parent, command), colour_(Colour(rgb)) {
    SetBounds(&bounds);
    SetPosition(bounds.left, bounds.top);
    depth_ = depth;
    SetId(0);
  }
  std::int16_t Draw(GfxPort* port, const Rect* rect) override {
    if (TWindowItem::Draw(port, rect) != 0) return 1;
    ++draws;
    gfxFillRect(&bounds_, colour_, kGfxModeCopy);
    return 0;
  }
  int draws = 0;

 private:
  GfxColor colour_;
};

// A page of the window at rect, ready to draw on.
inline TPage* MakePage(TEntity* window, const Rect& rect) {
  auto* page = new TPage(window, nullptr);
  if (page->Init(window, &rect, 0) != 0) {
    delete page;
    return nullptr;
  }
  return page;
}

}  // namespace framework::test_support
