/*
 * Checks GetMovieDC against a real 200 by 100 popup window by painting through it and reading
 * pixels back through a plain DC. It also checks that empty rectangles yield no DC and that
 * AddRectToRegion unites rectangles that do not touch.
 */
#include "core/math/movie_dc.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "win/gdi.h"
#include "win/user.h"

namespace movielib::core {
namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

// Owns one window of a class it registers. The destructor destroys the window before unregistering
// the class, because a class that still has live windows cannot be unregistered.
class MovieWindow {
 public:
  MovieWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "CoreMathMovieWindow";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "CoreMathMovieWindow", "movie", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                              nullptr);
  }
  ~MovieWindow() {
    DestroyWindow(window_);
    UnregisterClassA("CoreMathMovieWindow", nullptr);
  }
  MovieWindow(const MovieWindow&) = delete;
  MovieWindow& operator=(const MovieWindow&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_;
};

TEST(MovieDC, DrawsAtTheRectangleAndOnlyInsideIt) {
  MovieWindow window;
  ASSERT_NE(window.get(), nullptr);
  HDC plain = GetDC(window.get());
  const RECT everything{0, 0, 200, 100};
  // The whole client area starts white, so every pixel the movie DC blacks out stands apart.
  FillRect(plain, &everything, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

  RECT rect{20, 10, 120, 60};
  HDC dc = nullptr;
  const int type = GetMovieDC(window.get(), &rect, &dc);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(type, SIMPLEREGION);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 100);
  EXPECT_EQ(rect.bottom, 50);
  const RECT beyond{-50, -50, 500, 500};
  // The fill reaches far past the rectangle; only the DC's clip keeps the black inside (20,
  // 10)-(120, 60).
  FillRect(dc, &beyond, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(window.get(), dc);

  // Each edge is probed just inside and just outside; right and bottom are exclusive, so x 120 and
  // y 60 stay white.
  EXPECT_EQ(GetPixel(plain, 20, 10), kBlack);
  EXPECT_EQ(GetPixel(plain, 119, 59), kBlack);
  EXPECT_EQ(GetPixel(plain, 19, 10), kWhite);
  EXPECT_EQ(GetPixel(plain, 20, 9), kWhite);
  EXPECT_EQ(GetPixel(plain, 120, 30), kWhite);
  EXPECT_EQ(GetPixel(plain, 50, 60), kWhite);
  ReleaseDC(window.get(), plain);
}

TEST(MovieDC, AnEmptyRectangleGivesNoDC) {
  MovieWindow window;
  for (RECT rect : {RECT{30, 30, 30, 60}, RECT{30, 30, 90, 30}}) {
    // A non-null seed shows that GetMovieDC clears the handle itself.
    HDC dc = reinterpret_cast<HDC>(std::uintptr_t{1});
    EXPECT_EQ(GetMovieDC(window.get(), &rect, &dc), NULLREGION);
    EXPECT_EQ(dc, nullptr);
  }
}

TEST(MovieDC, AddRectToRegionUnitesTheRectangles) {
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  HRGN scratch = CreateRectRgn(0, 0, 0, 0);
  const RECT first{10, 10, 20, 20};
  const RECT second{30, 10, 40, 20};
  EXPECT_EQ(AddRectToRegion(region, scratch, &first), SIMPLEREGION);
  // The two rectangles do not touch, so the union is two boxes and reports COMPLEXREGION.
  EXPECT_EQ(AddRectToRegion(region, scratch, &second), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(region, 15, 15));
  EXPECT_TRUE(PtInRegion(region, 35, 15));
  EXPECT_FALSE(PtInRegion(region, 25, 15));
  RECT box;
  GetRgnBox(region, &box);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.right, 40);
  // The scratch region holds the last rectangle.
  RECT scratchBox;
  GetRgnBox(scratch, &scratchBox);
  EXPECT_EQ(scratchBox.left, 30);
  DeleteObject(region);
  DeleteObject(scratch);
}

}  // namespace
}  // namespace movielib::core
