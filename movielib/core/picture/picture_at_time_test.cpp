// Pictures of movies at a time: the frame due then, drawn from the picture
// object as the layer shows the writer's source frame; times outside the
// movie make none.
#include <gtest/gtest.h>

#include "cincore/picture_calls.h"
#include "movie/playback_functions.h"
#include "video/video_playback_test_support.h"

namespace cincore::test_support {
namespace {

class PictureAtTime : public VideoPlayback {
 protected:
  // Draws the picture into the fixture's window at the movie's size.
  std::int32_t DrawInWindow(CinPicture picture) {
    HDC dc = GetDC(window_);
    const CinPictureRect dest{0, 0, kWidth, kHeight};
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
  for (std::uint16_t depth : {8, 16, 24, 32}) {
    SCOPED_TRACE(depth);
    const CinMovie movie = Open(MovieOfDepth(depth));
    ASSERT_NE(movie, 0u);
    CinMovieArgs durationArgs{movie};
    const std::int32_t duration = Call(kCoreGetMovieDuration, &durationArgs);
    ASSERT_GT(duration, 0);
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
    EXPECT_TRUE(Shows(SourceColours(depth, 0)));
    DisposePicture(posterPicture);

    CinMoviePictureArgs past{movie, duration + 1};
    EXPECT_EQ(Call(kCoreGetMoviePictureAtTime, &past), 0);
    CinMoviePictureArgs before{movie, -1};
    EXPECT_EQ(Call(kCoreGetMoviePictureAtTime, &before), 0);
    Dispose(movie);
  }
  CinMoviePictureArgs none{0x12345, 0};
  EXPECT_EQ(Call(kCoreGetMoviePictureAtTime, &none), 0);
}

}  // namespace
}  // namespace cincore::test_support
