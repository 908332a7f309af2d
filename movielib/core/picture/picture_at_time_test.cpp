// Pictures of movies at a time: the frame due then, drawn from the picture
// object as the layer shows the writer's source frame; times outside the
// movie make none.
#include <gtest/gtest.h>

#include "cincore/picture_calls.h"
#include "movie/playback_functions.h"
#include "imaging/picture_dib.h"
#include "picture/picture_objects.h"
#include "text/text_playback_test_support.h"
#include "video/video_playback_test_support.h"

namespace cincore::test_support {
namespace {

// Fixture built on VideoPlayback that draws pictures through the core's draw selector and disposes
// them. The window, the movies and the colour checks come from the base.
class PictureAtTime : public VideoPlayback {
 protected:
  // Draws the picture into the fixture's window, at the movie's size unless
  // a rectangle is given.
  std::int32_t DrawInWindow(CinPicture picture, CinPictureRect dest = {0, 0, kWidth, kHeight}) {
    // The window's device context is held only for this one draw and is released before the draw
    // result is returned.
    HDC dc = GetDC(window_);
    CinDrawPictureArgs draw{dc, picture, &dest};
    const std::int32_t result = Call(kCoreDrawPictureToDC, &draw);
    ReleaseDC(window_, dc);
    return result;
  }
  void DisposePicture(CinPicture picture) {
    CinPictureArgs args{picture};
    Call(kCoreDisposePicture, &args);
  }
};

TEST_F(PictureAtTime, TheFrameDueAtTheTimeIsThePicture) {
  // Each depth gets its own movie, so every check below runs at 8, 16, 24 and 32 bits.
  for (std::uint16_t depth : {8, 16, 24, 32}) {
    SCOPED_TRACE(depth);
    const CinMovie movie = Open(MovieOfDepth(depth));
    ASSERT_NE(movie, 0u);
    CinMovieArgs durationArgs{movie};
    const std::int32_t duration = Call(kCoreGetMovieDuration, &durationArgs);
    ASSERT_GT(duration, 0);
    // Thirty percent of the duration plus one: a duration of 100 asks for time 31, which is
    // expected to show the source colours for frame 3.
    CinMoviePictureArgs at{movie, duration * 3 / 10 + 1};
    const auto picture = static_cast<CinPicture>(Call(kCoreGetMoviePictureAtTime, &at));
    ASSERT_NE(picture, 0u);
    ASSERT_EQ(DrawInWindow(picture), 0);
    EXPECT_TRUE(Shows(SourceColours(depth, 3)));

    CinImageDescription description{};
    CinPictureDescriptionArgs describe{picture, &description};
    ASSERT_EQ(Call(kCoreGetPictureDescription, &describe), 0);
    EXPECT_EQ(description.width, kWidth);
    EXPECT_EQ(description.height, kHeight);
    DisposePicture(picture);

    CinMoviePosterArgs poster{movie};
    const auto posterPicture = static_cast<CinPicture>(Call(kCoreGetMoviePosterPicture, &poster));
    ASSERT_NE(posterPicture, 0u);
    ASSERT_EQ(DrawInWindow(posterPicture), 0);
    // The poster picture is expected to show frame 0's colours.
    EXPECT_TRUE(Shows(SourceColours(depth, 0)));
    DisposePicture(posterPicture);

    // One step past either end of the range 0 to the duration gives no picture.
    CinMoviePictureArgs past{movie, duration + 1};
    EXPECT_EQ(Call(kCoreGetMoviePictureAtTime, &past), 0);
    CinMoviePictureArgs before{movie, -1};
    EXPECT_EQ(Call(kCoreGetMoviePictureAtTime, &before), 0);
    Dispose(movie);
  }
  // A movie number that no movie has gives 0.
  CinMoviePictureArgs none{0x12345, 0};
  EXPECT_EQ(Call(kCoreGetMoviePictureAtTime, &none), 0);
}

TEST_F(PictureAtTime, VideoAndTextMakeAChainTheTextPartFilledWithItsBoxColour) {
  moview::Movie both;
  moview::TextDescriptionChoices description;
  description.background = {0x8000, 0xC000, 0xFFFF};
  description.box = {0, 0, static_cast<std::int16_t>(kTextHeight), static_cast<std::int16_t>(kTextWidth)};
  // The text track goes in first and the video track second, with id 2. Yet the video part still
  // comes first in the object, because video parts are made before text parts.
  both.tracks.push_back(TextTrack({PictureSample("Picture")}, 600, &description));
  moview::Movie video = moview::SampleMovie(moview::SampleChoices{});
  video.tracks[0].id = 2;
  both.tracks.push_back(video.tracks[0]);
  const CinMovie movie = Open(moview::WriteMovieAtomFile(both));
  ASSERT_NE(movie, 0u);

  CinMoviePictureArgs at{movie, 10};
  const auto picture = static_cast<CinPicture>(Call(kCoreGetMoviePictureAtTime, &at));
  ASSERT_NE(picture, 0u);
  const PictureObject* object = FindPictureObject(picture);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->parts.size(), 2u);
  const movielib::imaging::PicturePart& text = object->parts[1];
  // The background 0x8000, 0xC000, 0xFFFF keeps the high byte of each channel: red 0x80, green
  // 0xC0, blue 0xFF.
  EXPECT_EQ(text.header.fillColor, 0xFFC080u);  // 0x00BBGGRR
  EXPECT_EQ(text.header.fillRect.right, kTextWidth);
  EXPECT_EQ(text.header.fillRect.bottom, kTextHeight);
  EXPECT_EQ(text.header.destRect.right - text.header.destRect.left, kTextWidth);

  // The whole picture as one DIB: the text sample's pixels where it lands.
  CinPictureDIBArgs dib{picture, nullptr};
  ASSERT_EQ(Call(kCoreMakePackedDIBFromPicture, &dib), 0);
  const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(static_cast<HGLOBAL>(dib.dib)));
  BITMAPINFOHEADER header;
  std::memcpy(&header, bytes, sizeof header);
  EXPECT_EQ(header.biBitCount, 24);
  // The whole-picture DIB spans the wider of the text box and the video frame.
  EXPECT_EQ(header.biWidth, std::max<LONG>(kTextWidth, kWidth));
  const moview::TextSampleChoices sample = PictureSample("Picture");
  // 24-bit DIB rows round up to a multiple of four bytes.
  const std::size_t rowBytes = (std::size_t(header.biWidth) * 3 + 3) / 4 * 4;
  int differing = 0;
  for (int y = 0; y < kTextHeight; ++y) {
    // Rows are stored bottom up after the 40-byte header, with no colour table at 24 bits, so row
    // y sits at biHeight - 1 - y.
    const std::uint8_t* row = bytes + 40 + std::size_t(header.biHeight - 1 - y) * rowBytes;
    for (int x = 0; x < kTextWidth; ++x) {
      const std::uint8_t* source = sample.pictureData->data() + 3 * (std::size_t(y) * kTextWidth + x);
      // The DIB holds blue, green, red, while the sample data is red, green, blue.
      if (row[3 * x + 2] != source[0] || row[3 * x + 1] != source[1] || row[3 * x] != source[2]) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
  GlobalUnlock(static_cast<HGLOBAL>(dib.dib));
  GlobalFree(static_cast<HGLOBAL>(dib.dib));

  // Drawn into the window at its frame's size, the poster picture under it
  // at half size.
  ASSERT_EQ(DrawInWindow(picture, {0, 0, kTextWidth, kHeight}), 0);
  HDC dc = GetDC(window_);
  const COLORREF paper = GetPixel(dc, kTextWidth - 2, kTextHeight - 2);
  ReleaseDC(window_, dc);
  // Near the box's bottom-right corner the pixel should be nearly white; masking the low three
  // bits of each channel accepts any level from 0xF8 up.
  EXPECT_EQ(paper & 0xF8F8F8, 0xF8F8F8u);
  CinMoviePosterArgs poster{movie};
  const auto posterPicture = static_cast<CinPicture>(Call(kCoreGetMoviePosterPicture, &poster));
  ASSERT_NE(posterPicture, 0u);
  // The poster picture is drawn 4 pixels below the first one, at half the first's width and half
  // the movie's height.
  ASSERT_EQ(DrawInWindow(posterPicture, {0, kHeight + 4, kTextWidth / 2, kHeight + 4 + kHeight / 2}), 0);
  KeepUpForALook();
  DisposePicture(posterPicture);
  DisposePicture(picture);
  Dispose(movie);
}

}  // namespace
}  // namespace cincore::test_support
