/*
 * Tests of the drawing paths through an off-screen surface and, for direct copies, a frame buffer
 * reached through the client's access procedure. Every test runs with the display initialised in
 * SetUp and released in TearDown, and with LockingServices installed, so the library's lock is a
 * real ranked recursive mutex. Test images encode each pixel's position in its value, so a check
 * can recompute the expected pixel from screen coordinates once the viewport and window offsets
 * are undone. Colours read back from the 16-bit display are compared through FiveBits, since only
 * 5 bits of red and green survive.
 */
#include "imaging/blit_paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "imaging/display_info.h"
#include "imaging/frame_buffer_test_support.h"
#include "imaging/image_test_support.h"
#include "imaging/services_test_support.h"
#include "imaging/surface_test_support.h"
#include "imaging/video_hardware.h"
#include "win/user.h"
#include "platform/lock_order.h"

namespace movielib::imaging {
namespace {

using test_support::FakeServices;
using test_support::FrameBuffer;
using test_support::TestImage;
using test_support::TopDownSurface;

// The library's lock as a real one, and whether a thread is inside.
class LockingServices : public FakeServices {
 public:
  // Entering and leaving map straight onto the mutex, so a thread holding the library blocks a
  // drawing on any other thread.
  void EnterLibrary() override { lock.lock(); }
  void LeaveLibrary() override { lock.unlock(); }
  platform::RankedRecursiveMutex lock{platform::LockRank::kMovieApi};
};

class BlitPathsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(InitDisplay()); }
  void TearDown() override { ReleaseDisplay(); }

  LockingServices services;
  // Declared after `services`, so it is built after it and destroyed before it.
  ScopedImagingServices scoped{services};
};

// The colour (0x00RRGGBB) of a place: red = x * 6, green = y * 8.
std::uint32_t PlaceColour(int x, int y) { return static_cast<std::uint32_t>((x * 6) << 16 | (y * 8) << 8 | 0x80); }

// A 24-bit image (red, green, blue bytes) of its places' colours.
TestImage PlaceImage(std::uint16_t width, std::uint16_t height) {
  TestImage image(24, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = PlaceColour(x, y);
      // Red and blue bytes swap places: at x = 2, y = 3, 0x0C1880 becomes 0x80180C.
      image.Set(x, y, (rgb >> 16) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
    }
  }
  return image;
}

// Red and green to the 5 bits the layer's 16-bit display keeps.
std::uint32_t FiveBits(std::uint32_t rgb) { return (rgb >> 19 & 31) << 8 | (rgb >> 11 & 31); }

TEST_F(BlitPathsTest, DrawImageDrawsOnlyTheImageRowsInsideTheClipBox) {
  struct Case {
    const char* what;
    POINT viewport;
    RECT clip;  // in the context's coordinates before the viewport moves; empty: none
  };
  const Case cases[] = {
      {"inside the surface", {10, 8}, {}},
      {"above and left of the surface", {-5, -7}, {}},
      {"past the surface's bottom", {30, 35}, {}},
      {"a clip of a few rows", {0, 0}, {0, 10, 60, 20}},
  };
  constexpr std::uint16_t kWidth = 40;
  constexpr std::uint16_t kHeight = 30;
  // At 40 x 30, x * 6 reaches at most 234 and y * 8 at most 232, so no channel spills into its
  // neighbour.
  const TestImage image = PlaceImage(kWidth, kHeight);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TopDownSurface surface(60, 50, 0x000000FF);
    // Only the clip case has a nonzero right edge; the other cases keep the context's default
    // clip.
    if (c.clip.right > 0) IntersectClipRect(surface.dc(), c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
    SetViewportOrgEx(surface.dc(), c.viewport.x, c.viewport.y, nullptr);
    // The image's own bytes, exactly: a row read from outside them is caught.
    const std::vector<std::uint8_t> source = image.bytes;
    // Same source and destination size, so no scaling; the translation stays empty because a
    // 24-bit source is not indexed.
    ASSERT_EQ(DrawImage(surface.dc(), source.data(), 24, kWidth, kHeight, kWidth, kHeight, {}), 0);
    for (int y = 0; y < 50; ++y) {
      for (int x = 0; x < 60; ++x) {
        const int ix = x - c.viewport.x;
        const int iy = y - c.viewport.y;
        const bool inClip = c.clip.right == 0 || (y >= c.clip.top && y < c.clip.bottom);
        // With the viewport at (30, 35), surface row 49 shows image row 14, and image rows 15 to
        // 29 fall past the surface's bottom.
        const bool shown = inClip && ix >= 0 && ix < kWidth && iy >= 0 && iy < kHeight;
        const std::uint32_t pixel = surface.Pixel(x, y);
        // Anything not shown must keep the surface's fill of 0x000000FF.
        if (shown) ASSERT_EQ(FiveBits(pixel), FiveBits(PlaceColour(ix, iy))) << x << "," << y;
        else ASSERT_EQ(pixel, 0x000000FFu) << x << "," << y;
      }
    }
  }
}

TEST_F(BlitPathsTest, NothingIsDrawnOfAnEmptySizeOrAnUnknownDepth) {
  const TestImage image = PlaceImage(8, 8);
  TopDownSurface surface(16, 16, 0x000000FF);
  // A zero destination width or height, or a zero source width, returns 0 without drawing; depth 3
  // alone is an error.
  EXPECT_EQ(DrawImage(surface.dc(), image.bytes.data(), 24, 8, 8, 0, 8, {}), 0);
  EXPECT_EQ(DrawImage(surface.dc(), image.bytes.data(), 24, 8, 8, 8, 0, {}), 0);
  EXPECT_EQ(DrawImage(surface.dc(), image.bytes.data(), 24, 0, 8, 8, 8, {}), 0);
  EXPECT_EQ(DrawImage(surface.dc(), image.bytes.data(), 3, 8, 8, 8, 8, {}), kBlitBadDepth);
  EXPECT_TRUE(surface.Untouched());
}

TEST_F(BlitPathsTest, BandsAreNeverEmptyAndShortBandsAreWholeFours) {
  struct Case {
    int depth;
    int width;
    int height;
  };
  // Rows of 8 to 131068 bytes: many to a band, three to a band (rounded
  // down to none before the fix), and wider than a band.
  const Case cases[] = {{8, 8, 5}, {8, 640, 480}, {24, 20000, 50}, {32, 5000, 50}, {32, 32767, 40}, {1, 9, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.depth << " bits, " << c.width << " x " << c.height);
    const int rows = DrawImageBandRows(c.depth, c.width, c.height);
    EXPECT_GE(rows, 1);
    EXPECT_LE(rows, c.height);
    // A band may hold fewer than 4 rows when rows are wide: 32 bits x 5000 pixels is 20000 bytes a
    // row, and 65536 / 20000 gives 3.
    if (rows < c.height && rows >= 4) {
      EXPECT_EQ(rows % 4, 0);
    }
  }
}

TEST_F(BlitPathsTest, TheSharedBandBuffersAreUsedUnderTheLibrarysLock) {
  const TestImage image = PlaceImage(40, 30);
  TopDownSurface surface(40, 30, 0x000000FF);
  std::atomic<bool> done{false};
  // The test thread holds the lock before the drawing thread starts, so DrawImage cannot enter.
  services.EnterLibrary();
  std::thread other([&] {
    DrawImage(surface.dc(), image.bytes.data(), 24, 40, 30, 40, 30, {});
    done = true;
  });
  // Another client holds the library: the drawing waits for it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(done);
  EXPECT_TRUE(surface.Untouched());
  services.LeaveLibrary();
  other.join();
  EXPECT_TRUE(done);
  // The bottom-right pixel shows the whole drawing ran once the lock was released.
  EXPECT_EQ(FiveBits(surface.Pixel(39, 29)), FiveBits(PlaceColour(39, 29)));
}

// Direct copies into a stand-in frame buffer of the layer's 640 x 480
// 16-bit screen.
class DirectCopyTest : public BlitPathsTest {
 protected:
  static constexpr int kScreenWidth = FrameBuffer::kWidth;
  static constexpr int kScreenHeight = FrameBuffer::kHeight;
  static constexpr std::uint16_t kSentinel = FrameBuffer::kSentinel;

  void SetUp() override {
    BlitPathsTest::SetUp();
    // Screen coordinates map onto FrameBuffer::At only when the display is as wide as the frame
    // buffer.
    ASSERT_EQ(CurrentDisplay()->caps.horizontalResolution, kScreenWidth);
    FrameBuffer::Attach(*CurrentDisplay());
    // Direct copies reach video memory through this access procedure.
    services.client.access = &FrameBuffer::Access;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "DirectCopyTest";
    RegisterClassA(&windowClass);
  }
  void TearDown() override {
    UnregisterClassA("DirectCopyTest", nullptr);
    BlitPathsTest::TearDown();
  }
};

TEST_F(DirectCopyTest, CopiesOnlyWhatLiesInTheImageTheWindowAndTheScreen) {
  struct Case {
    const char* what;
    POINT window;
  };
  const Case cases[] = {
      {"a window inside the screen", {100, 100}},
      {"a window past the screen's right and bottom", {600, 440}},
      {"a window before the screen's left and top", {-30, -20}},
  };
  constexpr int kWidth = 100;
  constexpr int kHeight = 60;
  constexpr int kBandRows = 16;  // four bands, each in its own 64 KB
  constexpr POINT kViewport{10, 5};
  // Rows 0 to 47 fill three whole 64 KB bands; the last band holds 12 rows of 200 bytes, 2400
  // bytes.
  std::vector<std::uint8_t> image(3 * 65536 + (kHeight - 3 * kBandRows) * kWidth * 2);
  // Distinct for every x below 256 and every y, so any misplaced pixel shows.
  auto pixelOf = [](int x, int y) { return static_cast<std::uint16_t>(x | y << 8); };
  for (int y = 0; y < kHeight; ++y) {
    // Row y starts at its band's 64 KB boundary plus its row within the band: y = 20 gives 65536 +
    // 4 x 200 = 66336.
    auto* row = reinterpret_cast<std::uint16_t*>(&image[(y / kBandRows) * 65536 + (y % kBandRows) * kWidth * 2]);
    for (int x = 0; x < kWidth; ++x) row[x] = pixelOf(x, y);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameBuffer::Clear();
    HWND window = CreateWindowExA(0, "DirectCopyTest", "", WS_POPUP | WS_VISIBLE, c.window.x, c.window.y, 120, 90,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);
    SetViewportOrgEx(dc, kViewport.x, kViewport.y, nullptr);
    EXPECT_EQ(DrawScreenFormatImage(dc, image.data(), kWidth, kHeight, kBandRows), 0);
    ReleaseDC(window, dc);
    DestroyWindow(window);
    for (int sy = 0; sy < kScreenHeight; ++sy) {
      for (int sx = 0; sx < kScreenWidth; ++sx) {
        const int wx = sx - c.window.x;
        const int wy = sy - c.window.y;
        const int ix = wx - kViewport.x;
        const int iy = wy - kViewport.y;
        // No check on wx >= 0 is needed, since ix >= 0 already means wx >= 10; the loop bounds
        // hold the check to the screen.
        const bool shown = wx < 120 && wy < 90 && ix >= 0 && ix < kWidth && iy >= 0 && iy < kHeight;
        const std::uint16_t expected = shown ? pixelOf(ix, iy) : kSentinel;
        // Every pixel outside the shown area must keep the sentinel written by Clear.
        ASSERT_EQ(FrameBuffer::At(sx, sy), expected) << sx << "," << sy;
      }
    }
  }
}

}  // namespace
}  // namespace movielib::imaging
