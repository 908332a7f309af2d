// Helpers for the region tests: a started memory manager, regions made from
// lists, and reading a region's rectangles back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/region/region.h"
#include "gfx/region/region_block.h"
#include "mem/mem_test_support.h"

namespace vorlak::test_support {

// Rectangles are compared in order, so the same area in a different order or split counts as
// different.
inline bool SameRects(const std::vector<Rect>& got, const std::vector<Rect>& want) {
  if (got.size() != want.size()) return false;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const Rect& g = got[i];
    const Rect& w = want[i];
    if (g.left != w.left || g.top != w.top || g.right != w.right || g.bottom != w.bottom) return false;
  }
  return true;
}

// Used in failure messages; an empty list prints "(none)".
inline std::string Describe(const std::vector<Rect>& rects) {
  std::string text;
  for (const Rect& r : rects) {
    text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
            std::to_string(r.bottom) + ") ";
  }
  return text.empty() ? "(none)" : text;
}

class RegionTest : public MemTest {
 protected:
  // The count is narrowed to uint16. EXPECT rather than ASSERT lets the test go on with whatever
  // handle came back.
  static GfxRegion RegionWith(const std::vector<Rect>& rects) {
    const GfxRegion region = rgnNew();
    EXPECT_NE(region, 0);
    EXPECT_EQ(rgnUnionRects(region, static_cast<std::uint16_t>(rects.size()), rects.data()), 0);
    return region;
  }
  // A copy of the header, read through memGetPointer without locking the block.
  static vorlak::gfx::RegionHeader HeaderOf(GfxRegion region) {
    return *static_cast<const vorlak::gfx::RegionHeader*>(memGetPointer(region));
  }
  // The rectangles are copied out, so the list stays valid when the block later moves or is freed.
  static std::vector<Rect> RectsOf(GfxRegion region) {
    const auto* header = static_cast<const vorlak::gfx::RegionHeader*>(memGetPointer(region));
    const auto rects = vorlak::gfx::RegionRects(header);
    return {rects.begin(), rects.end()};
  }
};

}  // namespace vorlak::test_support
