// The directional transitions frame by frame: the buffer page after the
// frames at the start, a quarter, half way and the end, pixel for pixel,
// against pictures worked out here from where each edge stands at t.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "effects/pans.h"
#include "effects/scroll_aways.h"
#include "effects/scrolls.h"
#include "effects/wipes.h"
#include "gfx/region/owned_region.h"
#include "pages/port_scope.h"
#include "testing/pattern_pages_test_support.h"

namespace game {
namespace {

using test_support::kFrame;
using test_support::kView;
using test_support::NewPixel;
using test_support::OldPixel;

constexpr std::uint16_t kDuration = 300;

// Where an edge moving over [low, high) stands at t, with the span one
// pixel more than the extent less the offset (none: -1).
int Edge(int low, int high, int t, int offset = -1) {
  if (t >= kDuration) return high;
  const std::uint32_t increment = (static_cast<std::uint32_t>(high - low - offset) << 16) / kDuration;
  return low + static_cast<int>((static_cast<std::uint32_t>(t) * increment) >> 16);
}

// What the buffer shows at (x, y) of the effect's rect r after frame t.
using Expected = std::function<std::uint16_t(const Rect& r, int t, int x, int y)>;

struct Case {
  const char* name;
  std::function<std::unique_ptr<AEffect>()> make;
  Expected expected;
};

int Xt(const Rect& r, int t) { return Edge(r.left, r.right, t); }
int XEnd(const Rect& r, int t) { return Edge(r.left, r.right, kDuration - t); }
int Yt(const Rect& r, int t) { return Edge(r.top, r.bottom, t); }
int YEnd(const Rect& r, int t) { return Edge(r.top, r.bottom, kDuration - t); }

template <class E>
std::function<std::unique_ptr<AEffect>()> Maker() {
  return [] { return std::make_unique<E>(); };
}

const Case kCases[] = {
    // Wipes uncover the new picture in place.
    {"WipeLeft", Maker<WipeLeft>(),
     [](const Rect& r, int t, int x, int y) { return x >= XEnd(r, t) ? NewPixel(x, y) : OldPixel(x, y); }},
    {"WipeRight", Maker<WipeRight>(),
     [](const Rect& r, int t, int x, int y) { return x < Xt(r, t) ? NewPixel(x, y) : OldPixel(x, y); }},
    {"WipeUp", Maker<WipeUp>(),
     [](const Rect& r, int t, int x, int y) { return y >= YEnd(r, t) ? NewPixel(x, y) : OldPixel(x, y); }},
    {"WipeDown", Maker<WipeDown>(),
     [](const Rect& r, int t, int x, int y) { return y < Yt(r, t) ? NewPixel(x, y) : OldPixel(x, y); }},
    // Scrolls slide the new picture in over the old, leading edge first.
    {"ScrollLeft", Maker<ScrollLeft>(),
     [](const Rect& r, int t, int x, int y) {
       const int in = Xt(r, t) - r.left;
       return x >= r.right - in ? NewPixel(x - (r.right - in) + r.left, y) : OldPixel(x, y);
     }},
    {"ScrollRight", Maker<ScrollRight>(),
     [](const Rect& r, int t, int x, int y) {
       const int from = XEnd(r, t);
       return x < r.left + (r.right - from) ? NewPixel(x - r.left + from, y) : OldPixel(x, y);
     }},
    {"ScrollUp", Maker<ScrollUp>(),
     [](const Rect& r, int t, int x, int y) {
       const int in = Yt(r, t) - r.top;
       return y >= r.bottom - in ? NewPixel(x, y - (r.bottom - in) + r.top) : OldPixel(x, y);
     }},
    {"ScrollDown", Maker<ScrollDown>(),
     [](const Rect& r, int t, int x, int y) {
       const int from = YEnd(r, t);
       return y < r.top + (r.bottom - from) ? NewPixel(x, y - r.top + from) : OldPixel(x, y);
     }},
    // Scroll-aways move the old picture off and uncover the new in place.
    {"ScrollAwayLeft", Maker<ScrollAwayLeft>(),
     [](const Rect& r, int t, int x, int y) {
       const int edge = XEnd(r, t);
       return x >= edge ? NewPixel(x, y) : OldPixel(x + (r.right - edge), y);
     }},
    {"ScrollAwayRight", Maker<ScrollAwayRight>(),
     [](const Rect& r, int t, int x, int y) {
       const int edge = Xt(r, t);
       return x < edge ? NewPixel(x, y) : OldPixel(x - (edge - r.left), y);
     }},
    {"ScrollAwayUp", Maker<ScrollAwayUp>(),
     [](const Rect& r, int t, int x, int y) {
       const int edge = YEnd(r, t);
       return y >= edge ? NewPixel(x, y) : OldPixel(x, y + (r.bottom - edge));
     }},
    {"ScrollAwayDown", Maker<ScrollAwayDown>(),
     [](const Rect& r, int t, int x, int y) {
       const int edge = Yt(r, t);
       return y < edge ? NewPixel(x, y) : OldPixel(x, y - (edge - r.top));
     }},
    // Pans move both, the new picture entering from the opposite edge.
    {"PanLeft", Maker<PanLeft>(),
     [](const Rect& r, int t, int x, int y) {
       const int moved = Xt(r, t) - r.left;
       return x < r.right - moved ? OldPixel(x + moved, y) : NewPixel(x - (r.right - moved) + r.left, y);
     }},
    {"PanRight", Maker<PanRight>(),
     [](const Rect& r, int t, int x, int y) {
       const int from = XEnd(r, t);
       const int moved = r.right - from;
       return x >= r.left + moved ? OldPixel(x - moved, y) : NewPixel(x - r.left + from, y);
     }},
    {"PanUp", Maker<PanUp>(),
     [](const Rect& r, int t, int x, int y) {
       const int moved = Yt(r, t) - r.top;
       return y < r.bottom - moved ? OldPixel(x, y + moved) : NewPixel(x, y - (r.bottom - moved) + r.top);
     }},
    {"PanDown", Maker<PanDown>(),
     [](const Rect& r, int t, int x, int y) {
       const int from = YEnd(r, t);
       const int moved = r.bottom - from;
       return y >= r.top + moved ? OldPixel(x, y - moved) : NewPixel(x, y - r.top + from);
     }},
};

class DirectionalEffectsTest : public test_support::DisplayTest {
 protected:
  // Runs the effect over r on the pages, checking the buffer after each
  // frame; the pixels outside r never change.
  void Run(AEffect& effect, const Rect& r, const std::function<std::uint16_t(int t, int x, int y)>& expected,
           const std::string& what) {
    test_support::PaintPage(buffer_, OldPixel);
    test_support::PaintPage(card_, NewPixel);
    effect.Init(card_->GetPort(), buffer_->GetPort(), nullptr, r, kDuration);
    PortScope current(buffer_->GetPort());  // the display draws with the buffer current
    ASSERT_TRUE(current.Ready());
    for (int t : {0, kDuration / 4, kDuration / 2, int{kDuration}}) {
      vorlak::gfx::OwnedRegion changed;
      const std::int16_t done = effect.Step(static_cast<std::uint16_t>(t), changed.get());
      EXPECT_EQ(done, t >= kDuration ? 1 : 0) << what << " t=" << t;
      std::string first;
      EXPECT_EQ(test_support::PageDiffering(
                    buffer_, kFrame,
                    [&](int x, int y) {
                      const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                      return inside ? expected(t, x, y) : OldPixel(x, y);
                    },
                    &first),
                0u)
          << what << " t=" << t << ": " << first;
      // What changed lies within the effect's rect.
      const Rect bounds = RegionBounds(changed.get());
      if (rgnIsEmpty(changed.get()) == 0) {
        EXPECT_GE(bounds.left, r.left) << what;
        EXPECT_LE(bounds.right, r.right) << what;
        EXPECT_GE(bounds.top, r.top) << what;
        EXPECT_LE(bounds.bottom, r.bottom) << what;
      }
    }
  }
};

TEST_F(DirectionalEffectsTest, EachFrameShowsTheEdgeWhereTimePutsItAndTheLastIsTheNewPicture) {
  for (const Rect& r : {kView, Rect{40, 30, 440, 330}}) {
    for (const Case& c : kCases) {
      std::unique_ptr<AEffect> effect = c.make();
      Run(*effect, r, [&](int t, int x, int y) { return c.expected(r, t, x, y); },
          std::string(c.name) + " over " + std::to_string(r.left) + "," + std::to_string(r.top));
      if (HasFailure()) return;
    }
  }
}

TEST_F(DirectionalEffectsTest, TheEdgeNeverPassesTheRectAndFramesPastTheEndAreTheEnd) {
  // At duration - 1 over 608 columns the edge is 606 from the left.
  EXPECT_EQ(Edge(0, 608, kDuration - 1), 606);
  WipeRight wipe;
  Run(wipe, kView, [](int t, int x, int y) { return x < Edge(0, 608, t) ? NewPixel(x, y) : OldPixel(x, y); },
      "WipeRight");
  // A frame asked for after the end changes nothing and is done.
  PortScope current(buffer_->GetPort());
  EXPECT_EQ(wipe.Step(kDuration + 50, 0), 1);
  EXPECT_EQ(test_support::PageDiffering(buffer_, kView, NewPixel), 0u);
  WipeLeft left;
  test_support::PaintPage(buffer_, OldPixel);
  left.Init(card_->GetPort(), buffer_->GetPort(), nullptr, kView, kDuration);
  EXPECT_EQ(left.Step(kDuration + 50, 0), 1);
  EXPECT_EQ(test_support::PageDiffering(buffer_, kView, NewPixel), 0u);
}

// An offset pan pans the view less the offset; the rows or columns left
// out are the display's to copy afterwards.
TEST_F(DirectionalEffectsTest, OffsetPansPanTheViewLessTheOffset) {
  struct OffsetCase {
    const char* name;
    std::function<std::unique_ptr<AEffect>()> make;
    std::int16_t offset;
    Expected expected;
  };
  const Rect r = kView;
  const OffsetCase cases[] = {
      {"PanDownOffset", Maker<PanDownOffset>(), 92,
       [](const Rect& r, int t, int x, int y) {
         int b = Edge(r.top, r.bottom, kDuration - t, 92);
         if (b == r.bottom) b -= 92;
         const int moved = (r.bottom - 92) - b;
         return y >= r.top + moved ? OldPixel(x, y - moved) : NewPixel(x, y - r.top + b);
       }},
      {"PanUpOffset", Maker<PanUpOffset>(), 92,
       [](const Rect& r, int t, int x, int y) {
         int b = Edge(r.top, r.bottom, t, 92);
         b = b == r.bottom ? r.bottom : b + 92;
         const int moved = b - (r.top + 92);
         return y < r.bottom - moved ? OldPixel(x, y + moved) : NewPixel(x, y - (r.bottom - moved) + r.top + 92);
       }},
      {"PanLeftOffset", Maker<PanLeftOffset>(), 108,
       [](const Rect& r, int t, int x, int y) {
         int b = Edge(r.left, r.right, t, 108);
         b = b == r.right ? r.right : b + 108;
         const int moved = b - (r.left + 108);
         return x < r.right - moved ? OldPixel(x + moved, y) : NewPixel(x - (r.right - moved) + r.left + 108, y);
       }},
      {"PanRightOffset", Maker<PanRightOffset>(), 108,
       [](const Rect& r, int t, int x, int y) {
         int b = Edge(r.left, r.right, kDuration - t, 108);
         if (b == r.right) b -= 108;
         const int moved = (r.right - 108) - b;
         return x >= r.left + moved ? OldPixel(x - moved, y) : NewPixel(x - r.left + b, y);
       }},
  };
  for (const OffsetCase& c : cases) {
    std::unique_ptr<AEffect> effect = c.make();
    effect->SetOffset(c.offset);
    Run(*effect, r, [&](int t, int x, int y) { return c.expected(r, t, x, y); }, c.name);
  }
  // Offset 0 pans the whole view.
  PanLeftOffset whole;
  whole.SetOffset(0);
  Run(
      whole, r,
      [](int t, int x, int y) {
        const int moved = Edge(0, 608, t, 0);
        return x < 608 - moved ? OldPixel(x + moved, y) : NewPixel(x - (608 - moved), y);
      },
      "PanLeftOffset 0");
}

// An offset from a hotspot beyond the view's extent pans nothing and is
// over at the end of its time, not after a wrapped span.
TEST_F(DirectionalEffectsTest, AnOffsetBeyondTheViewIsHeldToIt) {
  for (std::int16_t offset : {std::int16_t{500}, std::int16_t{32000}}) {
    PanDownOffset pan;
    pan.SetOffset(offset);
    test_support::PaintPage(buffer_, OldPixel);
    test_support::PaintPage(card_, NewPixel);
    pan.Init(card_->GetPort(), buffer_->GetPort(), nullptr, kView, kDuration);
    PortScope current(buffer_->GetPort());
    for (int t : {0, 150, 299}) EXPECT_EQ(pan.Step(static_cast<std::uint16_t>(t), 0), 0);
    EXPECT_EQ(pan.Step(kDuration, 0), 1);
    // Nothing was panned: the whole view is left to the display's copy.
    EXPECT_EQ(test_support::PageDiffering(buffer_, kView, OldPixel), 0u) << offset;
  }
}

}  // namespace
}  // namespace game
