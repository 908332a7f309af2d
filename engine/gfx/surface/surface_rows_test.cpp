/*
 * Tests CopyCoveredRows by laying a 43-by-8 coverage pattern at (3, 1) in a 60-by-12 surface
 * filled with 0xEE. It runs every mix of 1- or 2-byte pixels, copy or transparent, and five clips.
 * Each case works out from the text rows whether each pixel should be drawn, then checks every
 * surface byte: drawn pixels hold their source bytes, all others still hold 0xEE.
 */
#include "gfx/surface/surface_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/bitmap/bitmap_decode.h"

namespace vorlak::gfx {
namespace {

// Coverage rows written as text: '.' untouched, 'w' written, 'z' filled
// with 0. Long runs cross the eight-byte steps the runs are found in at
// every offset; short ones break them.
const char* const kCoverageRows[] = {
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
    "...........................................",
    "wwwwwwww.wwwwwwwwwwwwwwww........wwwwwwwwww",
    ".wwwwwwwwwwwwwwwww.w.w.w..........wwwwwwww.",
    "zzzzzzzzzzwwwwwwwwwwwwzzzzzzzz......zwzwzwz",
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww.",
    ".......w...................................",
    "wwwwwwwwwwwwwwwwzwwwwwwwwwwwwwwwwwwwwwwwwww",
};

// Any character other than 'w' or 'z', '.' included, maps to untouched.
std::uint8_t CoverageOf(char c) {
  return c == 'w' ? kBitmapPixelWritten : c == 'z' ? kBitmapPixelZeroFill : kBitmapPixelUntouched;
}

TEST(CopyCoveredRows, OnlyDrawnPixelsReachTheDestinationWhereverTheClipCuts) {
  constexpr int kWidth = 43;
  constexpr int kHeight = static_cast<int>(std::size(kCoverageRows));
  std::vector<std::uint8_t> coverage;
  for (const char* row : kCoverageRows) {
    // Every row must be exactly 43 characters, or the coverage offsets would drift away from the
    // pixel offsets they stand for.
    ASSERT_EQ(std::string(row).size(), static_cast<std::size_t>(kWidth));
    for (int x = 0; x < kWidth; ++x) coverage.push_back(CoverageOf(row[x]));
  }
  // The block lands at (3, 1) in a larger surface; clips cut it on each
  // side, by amounts that move the rows' start off the eight-byte steps.
  const PixelRect clips[] = {{0, 0, 60, 12}, {4, 2, 45, 8}, {12, 1, 46, 9}, {3, 1, 4, 9}, {20, 4, 21, 5}};
  for (const int bytesPerPixel : {1, 2}) {
    for (const bool transparent : {false, true}) {
      for (const PixelRect& clip : clips) {
        SCOPED_TRACE(::testing::Message() << bytesPerPixel << " bytes, " << (transparent ? "transparent" : "copy")
                                          << ", clip " << clip.left << "," << clip.top << "-" << clip.right << ","
                                          << clip.bottom);
        constexpr int kSurfaceWidth = 60, kSurfaceHeight = 12;
        const int stride = kSurfaceWidth * bytesPerPixel;
        std::vector<std::uint8_t> surface(static_cast<std::size_t>(stride) * kSurfaceHeight, 0xEE);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * bytesPerPixel);
        // Neighbouring bytes differ by 7, so a pixel taken from the wrong byte or pixel offset
        // shows up as a wrong value.
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
        // With lastRowOffset 0 and rowBytes -stride, Row(y) is bits + y * stride, so the surface
        // is top-down and matches the index checked below.
        const RowTarget target{surface.data(), 0, -stride, clip};
        // Source rows are tightly packed, kWidth pixels each, just as coverage rows are kWidth
        // bytes each.
        const SourceBlock source{3, 1, kWidth, kHeight, pixels.data(), kWidth * bytesPerPixel};
        CopyCoveredRows(target, source, bytesPerPixel, coverage.data(), transparent);
        for (int y = 0; y < kSurfaceHeight; ++y) {
          for (int x = 0; x < kSurfaceWidth; ++x) {
            const int sx = x - 3, sy = y - 1;
            const bool inBlock = sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight;
            const bool inClip = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            // A pixel outside the block counts as untouched, so it must keep 0xEE even inside the
            // clip.
            const char cover = inBlock ? kCoverageRows[sy][sx] : '.';
            const bool drawn = inClip && (cover == 'w' || (cover == 'z' && !transparent));
            for (int b = 0; b < bytesPerPixel; ++b) {
              const std::uint8_t wanted =
                  drawn ? pixels[(static_cast<std::size_t>(sy) * kWidth + sx) * bytesPerPixel + b] : 0xEE;
              ASSERT_EQ(surface[static_cast<std::size_t>(y) * stride + x * bytesPerPixel + b], wanted)
                  << "at " << x << "," << y;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace vorlak::gfx
