/*
 * Checks XrgbRows and PaintXrgb against a per-pixel reference: each pixel read with Surface::Get,
 * given its colour by Surface::RawToRgb and packed by ToXrgb. Test surfaces hold pseudo-random
 * values cut to the format's bits, so neighbouring pixels differ and a wrong shift or index shows.
 * The row test runs every format of kXrgbFormats in both row orders over runs of varied start and
 * length, with a sentinel past each run. The paint test places three formats in a frame at several
 * origins and checks that only the area changes.
 */
#include "gdi/xrgb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace platform::gdi {
namespace {

// A surface of the format with every pixel a different, scattered value.
Surface XrgbTestSurface(int width, int height, int bits, std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                        bool bottomUp) {
  Surface surface = MakeSurface(width, height, bits, 4);
  surface.bottomUp = bottomUp;
  if (bits > 8) SetRgbMasks(surface, red, green, blue);
  // Fewer colours than indexes: the values past the table show black.
  if (bits <= 8) {
    // A 1-bit surface gets its full table of 2. Other depths get three entries fewer than their
    // indexes, 13 for 4 bits and 253 for 8, so the top indexes lie past the table.
    const int colours = bits == 1 ? 2 : (1 << bits) - 3;
    for (int i = 0; i < colours; ++i) {
      surface.colours.push_back(RGBQUAD{static_cast<BYTE>(i * 7), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3 + 1), 0});
    }
  }
  // The seed depends on depth and width, so each format gets its own pattern. It advances once per
  // pixel.
  std::uint32_t seed = 0x9E3779B9u ^ static_cast<std::uint32_t>(bits * 131 + width);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      // RawMask keeps each value within the pixel's bits.
      surface.Put(x, y, (seed ^ (seed >> 13)) & surface.RawMask());
    }
  }
  return surface;
}

// This is the reference that every converted value is compared with.
std::uint32_t XrgbOnePixel(const Surface& surface, int x, int y) { return ToXrgb(surface.RawToRgb(surface.Get(x, y))); }

struct XrgbFormatCase {
  const char* name;
  int bits;
  std::uint32_t red, green, blue;
};

// Every depth and the masks the channel arithmetic treats apart: narrower
// and wider than 8 bits, in the top byte, out of order, empty, and
// scattered bits.
const XrgbFormatCase kXrgbFormats[] = {
    {"1 bit", 1, 0, 0, 0},
    {"4 bits", 4, 0, 0, 0},
    {"8 bits", 8, 0, 0, 0},
    {"5-5-5", 16, 0x7C00, 0x03E0, 0x001F},
    {"5-6-5", 16, 0xF800, 0x07E0, 0x001F},
    {"4-4-4 high", 16, 0xF000, 0x0F00, 0x00F0},
    {"24 bits", 24, 0xFF0000, 0x00FF00, 0x0000FF},
    {"24 bits reversed", 24, 0x0000FF, 0x00FF00, 0xFF0000},
    {"32 bits", 32, 0xFF0000, 0x00FF00, 0x0000FF},
    {"32 bits top byte", 32, 0xFF000000, 0x00FF0000, 0x0000FF00},
    {"10-10-10", 32, 0x3FF00000, 0x000FFC00, 0x000003FF},
    {"one wide channel", 32, 0xFFFFFFFF, 0, 0},
    {"no green", 32, 0xFF0000, 0, 0x0000FF},
    {"scattered bits", 32, 0x00F0F000, 0x0A0A0A0A, 0x81},
    {"one bit channels", 16, 0x8000, 0x0400, 0x0001},
};

TEST(XrgbRows, EveryFormatConvertsAsEachPixelsColour) {
  // Odd widths and starts: indexed rows end and begin inside a byte.
  for (const XrgbFormatCase& format : kXrgbFormats) {
    for (const bool bottomUp : {false, true}) {
      SCOPED_TRACE(::testing::Message() << format.name << (bottomUp ? " bottom-up" : " top-down"));
      const Surface surface = XrgbTestSurface(37, 5, format.bits, format.red, format.green, format.blue, bottomUp);
      const XrgbRows rows(surface);
      for (const int start : {0, 1, 3, 8, 36}) {
        for (int y = 0; y < surface.height; ++y) {
          // Runs shrink by 0 to 2 pixels with the row. Start 36 gives 1 pixel on row 0 and none on
          // rows 1 and 2, which are skipped.
          const int count = surface.width - start - (y % 3);
          if (count <= 0) continue;
          // One extra element holds a sentinel that Convert must leave as it is.
          std::vector<std::uint32_t> out(static_cast<std::size_t>(count) + 1, 0xDEADBEEFu);
          rows.Convert(start, y, count, out.data());
          for (int i = 0; i < count; ++i) {
            ASSERT_EQ(out[static_cast<std::size_t>(i)], XrgbOnePixel(surface, start + i, y))
                << "pixel " << start + i << ", " << y;
          }
          EXPECT_EQ(out.back(), 0xDEADBEEFu) << "written past the run";
        }
      }
    }
  }
}

TEST(PaintXrgb, PaintsOnlyTheAreaFromThePlacedSurface) {
  struct Case {
    POINT origin;
    RECT area;
  };
  constexpr int kFrameWidth = 23;
  constexpr int kFrameHeight = 11;
  constexpr std::uint32_t kUntouched = 0x01020304u;
  // An indexed format, a 16-bit one and a 32-bit one.
  for (const XrgbFormatCase& format : {kXrgbFormats[1], kXrgbFormats[4], kXrgbFormats[8]}) {
    const Surface surface = XrgbTestSurface(9, 7, format.bits, format.red, format.green, format.blue, true);
    // Whole, clipped on each side, one pixel, one column.
    for (const Case& c : {Case{{0, 0}, {0, 0, 9, 7}}, Case{{5, 3}, {6, 4, 14, 10}}, Case{{14, 4}, {14, 4, 23, 11}},
                          Case{{2, 1}, {10, 7, 11, 8}}, Case{{3, 2}, {4, 2, 5, 9}}, Case{{3, 2}, {4, 2, 4, 9}}}) {
      // The last case's area has equal left and right, so no frame value may change.
      SCOPED_TRACE(::testing::Message() << format.name << " at " << c.origin.x << "," << c.origin.y << " area "
                                        << c.area.left << "," << c.area.top << "-" << c.area.right << ","
                                        << c.area.bottom);
      // Every frame value starts as kUntouched, so any write outside the area shows.
      std::vector<std::uint32_t> frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight, kUntouched);
      PaintXrgb(surface, c.origin, c.area, frame.data(), kFrameWidth);
      for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
          const bool inside = x >= c.area.left && x < c.area.right && y >= c.area.top && y < c.area.bottom;
          // A frame position minus the origin gives the surface pixel: origin 5,3 maps frame 6,4
          // to surface pixel 1,1.
          const std::uint32_t wanted = inside ? XrgbOnePixel(surface, x - c.origin.x, y - c.origin.y) : kUntouched;
          ASSERT_EQ(frame[static_cast<std::size_t>(y) * kFrameWidth + x], wanted) << x << ", " << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace platform::gdi
