// Movies on the emulated palette, 16-colour and monochrome displays: each
// frame reaches the window dithered by the library's own blitters, pixel
// for pixel the indexes they give shown in the display's colours.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/blitters.h"
#include "imaging/display_info.h"
#include "imaging/pixel_rows.h"
#include "platform/testing/display.h"
#include "video/video_playback_test_support.h"

namespace cincore::test_support {
namespace {

namespace imaging = movielib::imaging;

class IndexDisplayPlayback : public VideoPlayback, public ::testing::WithParamInterface<int> {
 protected:
  // The display is chosen before the library starts, which probes it.
  void SetUp() override {
    ASSERT_TRUE(platform::test_hooks::SetDisplayMode(640, 480, GetParam()));
    VideoPlayback::SetUp();
  }
  void TearDown() override {
    VideoPlayback::TearDown();
    platform::test_hooks::SetDisplayMode(640, 480, 16);
    platform::test_hooks::ClearDisplayModeChanges();
  }

  // The colours a 24-bit frame shows as on the display: the blitter's
  // indexes in the display's colours.
  static std::vector<Rgb> Dithered(const std::vector<Rgb>& frame) {
    const imaging::DisplayInfo& display = *imaging::CurrentDisplay();
    std::vector<std::uint8_t> source;
    for (const Rgb& c : frame) source.insert(source.end(), {c.r, c.g, c.b});
    const std::size_t rowBytes = imaging::DestRowBytes(display.mode, kWidth);
    std::vector<std::uint8_t> indexes(rowBytes * kHeight);
    imaging::BlitTables tables;
    tables.colourLookup = display.colourLookup.get();
    imaging::FindBlitter(display.mode, 24)(
        imaging::StandardBand(source.data(), 24, indexes.data(), display.mode, kWidth, kHeight), tables);
    std::vector<Rgb> out;
    for (int y = 0; y < kHeight; ++y) {
      const std::uint8_t* row = indexes.data() + y * rowBytes;
      for (int x = 0; x < kWidth; ++x) {
        std::uint32_t colour;
        if (display.mode == imaging::DisplayMode::kMonochrome) {
          colour = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0;
        } else if (display.mode == imaging::DisplayMode::kPalette8) {
          colour = display.CurrentPalette()[row[x]];
        } else {
          colour = (*display.device->DeviceColours16())[x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0xF];
        }
        out.push_back({static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                       static_cast<std::uint8_t>(colour)});
      }
    }
    return out;
  }
};

TEST_P(IndexDisplayPlayback, FramesShowDitheredAtTheirTimes) {
  const CinMovie movie = Open(MovieOfDepth(24));
  ASSERT_NE(movie, 0u);
  ASSERT_NE(imaging::CurrentDisplay(), nullptr);
  ASSERT_TRUE(imaging::CurrentDisplay()->colourLookup);
  platform::test_hooks::SetClock(kStartMs);
  SetMovieRate(movie, 0x10000);
  TaskAt(movie, kStartMs);
  EXPECT_TRUE(Shows(Dithered(SourceColours(24, 0))));
  TaskAt(movie, kStartMs + 350);
  EXPECT_TRUE(Shows(Dithered(SourceColours(24, 3))));
  KeepUpForALook();
  SetMovieRate(movie, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, IndexDisplayPlayback, ::testing::Values(8, 4, 1));

}  // namespace
}  // namespace cincore::test_support
