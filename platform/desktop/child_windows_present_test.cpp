// Child windows exist only in the layer: their pixels reach the desktop in
// their top-level window's frame, and a parent with WS_CLIPCHILDREN draws
// around them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "desktop/desktop_test_support.h"
#include "desktop/present.h"
#include "gdi/window_surface.h"
#include "platform/testing/desktop.h"
#include "win/gdi.h"

namespace platform::desktop::test {
namespace {

using platform::test_hooks::PresentedFrame;

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
constexpr std::uint32_t kYellow = 0xFFFF00, kMagenta = 0xFF00FF;

class ChildWindowsTest : public DesktopTest {
 protected:
  void TearDown() override {
    children_.clear();
    DesktopTest::TearDown();
  }

  HWND Child(HWND parent, int x, int y, int width, int height, bool visible = true) {
    const DWORD style = WS_CHILD | (visible ? WS_VISIBLE : 0);
    auto& child = children_.emplace_back(std::make_unique<ScopedWindow>(
        CreateWindowExA(0, class_.name(), "", style, x, y, width, height, parent, nullptr, nullptr, nullptr)));
    EXPECT_NE(child->get(), nullptr);
    return *child;
  }

  static void Fill(HWND window, std::uint32_t rgb) {
    HDC dc = GetDC(window);
    RECT all{};
    GetClientRect(window, &all);
    HBRUSH brush = CreateSolidBrush(RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
  }

  static void FillPart(HWND window, const RECT& part, std::uint32_t rgb) {
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
    FillRect(dc, &part, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
  }

  PresentedFrame Presented() {
    TakeMessages();  // the next look at the queue presents what changed
    PresentedFrame frame;
    EXPECT_TRUE(platform::test_hooks::LastPresentedFrame(window_, &frame));
    return frame;
  }

  struct Sample {
    int x;
    int y;
    std::uint32_t rgb;
  };
  static void ExpectAt(const PresentedFrame& frame, std::initializer_list<Sample> samples) {
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 200);
    for (const Sample& s : samples)
      EXPECT_EQ(frame.pixels[static_cast<std::size_t>(s.y) * 320 + s.x], s.rgb) << "at " << s.x << "," << s.y;
  }

  std::vector<std::unique_ptr<ScopedWindow>> children_;
};

TEST_F(ChildWindowsTest, ChildrenAreLaidOverTheirParentWhereTheyLie) {
  HWND first = Child(window_, 10, 10, 60, 40);    // made first: on top of its sibling
  HWND second = Child(window_, 40, 30, 60, 40);
  HWND grandchild = Child(second, 50, -10, 30, 30);  // only 50..60 x 0..20 of it lies inside its parent
  HWND corner = Child(window_, 300, 190, 50, 50);  // cut at the parent's edge
  HWND hidden = Child(window_, 200, 100, 20, 20, false);
  Fill(window_, kRed);
  Fill(first, kGreen);
  Fill(second, kBlue);
  Fill(grandchild, kWhite);
  Fill(corner, kYellow);
  Fill(hidden, kMagenta);

  ExpectAt(Presented(), {{5, 5, kRed},
                         {10, 10, kGreen},
                         {69, 49, kGreen},    // the first child covers the second where they meet
                         {70, 49, kBlue},
                         {99, 69, kBlue},
                         {100, 70, kRed},
                         {90, 30, kWhite},    // grandchild at 40 + 50, 30 + 0
                         {99, 49, kWhite},
                         {100, 35, kRed},     // cut at its parent's right edge
                         {90, 29, kRed},      // and at its top
                         {300, 190, kYellow},
                         {319, 199, kYellow},
                         {210, 110, kRed}});  // a hidden child shows nothing

  // Moving a child or drawing into one presents again.
  MoveWindow(first, 150, 100, 60, 40, TRUE);
  Fill(second, kMagenta);
  ExpectAt(Presented(), {{10, 10, kRed}, {150, 100, kGreen}, {69, 49, kMagenta}, {90, 30, kWhite}});
}

TEST_F(ChildWindowsTest, ParentThatClipsChildrenDrawsAroundTheVisibleOnes) {
  HWND shown = Child(window_, 10, 10, 20, 20);
  Child(window_, 50, 10, 20, 20, false);
  struct Case {
    bool clipChildren;
    std::uint32_t underShown;
  } const cases[] = {{false, kRed}, {true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clipChildren ? "WS_CLIPCHILDREN" : "no WS_CLIPCHILDREN");
    const LONG_PTR plain = GetWindowLongPtrA(window_, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CLIPCHILDREN);
    SetWindowLongPtrA(window_, GWL_STYLE, plain);
    Fill(window_, 0);
    SetWindowLongPtrA(window_, GWL_STYLE, c.clipChildren ? plain | WS_CLIPCHILDREN : plain);
    Fill(window_, kRed);
    HDC dc = GetDC(window_);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveToEx(dc, 0, 15, nullptr);
    LineTo(dc, 100, 15);
    const COLORREF read = GetPixel(dc, 20, 20);
    ReleaseDC(window_, dc);
    EXPECT_EQ(read, c.clipChildren ? CLR_INVALID : RGB(255, 0, 0));

    platform::gdi::WindowPixels parent;
    ASSERT_TRUE(platform::gdi::ReadWindowPixels(window_, &parent));
    auto at = [&](int x, int y) { return parent.rgb[static_cast<std::size_t>(y) * parent.width + x]; };
    EXPECT_EQ(at(20, 25), c.underShown);
    EXPECT_EQ(at(20, 15), c.clipChildren ? 0u : kWhite);  // the line stops at the child
    EXPECT_EQ(at(40, 15), kWhite);
    EXPECT_EQ(at(60, 15), kWhite);  // a hidden child is drawn over
    EXPECT_EQ(at(60, 25), kRed);
    EXPECT_EQ(at(5, 5), kRed);
  }
  // Once hidden, the child no longer keeps the parent's drawing out.
  ShowWindow(shown, SW_HIDE);
  Fill(window_, kGreen);
  platform::gdi::WindowPixels parent;
  ASSERT_TRUE(platform::gdi::ReadWindowPixels(window_, &parent));
  EXPECT_EQ(parent.rgb[20 * static_cast<std::size_t>(parent.width) + 20], kGreen);
}

// A frame kept between presents is brought up to date row by row: after
// each redraw it equals the frame composed afresh, children on top of rows
// of their parent that changed beneath them.
TEST_F(ChildWindowsTest, RedrawnPartsShowAsAFreshFrameWould) {
  HWND child = Child(window_, 40, 30, 100, 60);
  HWND grandchild = Child(child, 20, 10, 30, 20);
  HWND edge = Child(window_, 280, 150, 80, 80);  // cut at the parent's edge
  Fill(window_, kRed);
  Fill(child, kBlue);
  Fill(grandchild, kWhite);
  Fill(edge, kGreen);
  Presented();
  struct Redraw {
    const char* name;
    HWND window;
    RECT part;
    std::uint32_t rgb;
  };
  const Redraw redraws[] = {
      {"parent rows beneath the children", window_, {0, 35, 320, 45}, kGreen},
      {"parent rows beside the children", window_, {150, 95, 260, 120}, kYellow},
      {"child rows beneath the grandchild", child, {0, 12, 100, 14}, kMagenta},
      {"grandchild", grandchild, {5, 5, 10, 10}, kRed},
      {"child rows past the parent's edge", edge, {0, 45, 80, 80}, kWhite},
      {"the last rows", window_, {0, 190, 320, 200}, kBlue},
      {"the same pixels again", window_, {0, 190, 320, 200}, kBlue},
  };
  for (const Redraw& redraw : redraws) {
    SCOPED_TRACE(redraw.name);
    FillPart(redraw.window, redraw.part, redraw.rgb);
    const PresentedFrame kept = Presented();
    ForgetPresented(window_);
    const PresentedFrame fresh = Presented();
    ASSERT_EQ(kept.pixels.size(), fresh.pixels.size());
    int differing = 0;
    for (std::size_t i = 0; i < kept.pixels.size(); ++i) differing += kept.pixels[i] != fresh.pixels[i];
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
}  // namespace platform::desktop::test
