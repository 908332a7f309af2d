// A movie's box, the layout of its visual media, its matrices and its
// time values.
#include <gtest/gtest.h>

#include "imaging/display_info.h"
#include "movie/live_movies.h"
#include "movie/movie_test_support.h"
#include "win/gdi.h"
#include "win/user.h"

namespace cincore::test_support {
namespace {

// Each test starts with the library entered; LastError reads the library's stored error and clears
// it.
class MovieGeometry : public CoreWorld {
 protected:
  void SetUp() override {
    CoreWorld::SetUp();
    ASSERT_EQ(Call(kCoreEnterMovieLibrary), 0);
  }
  static std::int32_t LastError() { return Call(kCoreGetAndClearError); }
};

// Compares all four edges, since the Win32 RECT struct has no equality operator.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(MovieGeometry, TheVisibleMediaFillTheBoxWhicheverAreVisible) {
  // Video 0..160 x 0..120, text in a band under it.
  const CinMovie movie = MovieBuilder().Video(RECT{0, 0, 160, 120}).Text(RECT{0, 120, 160, 150}).Publish();
  MovieRecord* record = TheLiveMovies().Find(movie);

  CinRect box{10, 20, 330, 320};  // twice the size, moved
  // The movie's natural frame is 160 by 150, and a 320 by 300 box doubles it, so the video takes
  // 240 of the height and the text takes the last 60.
  ASSERT_EQ(CallWith(kCoreSetMovieRect, CinMovieRectArgs{movie, &box}), 0);
  EXPECT_TRUE(SameRect(record->video->displayRect, RECT{10, 20, 330, 260}));
  EXPECT_TRUE(SameRect(record->textMedia->displayRect, RECT{10, 260, 330, 320}));
  RECT update;
  GetRgnBox(record->updateRegion.get(), &update);
  EXPECT_TRUE(SameRect(update, RECT{10, 20, 330, 320}));

  // With the text hidden the video alone fills the box.
  const auto text = static_cast<CinTrack>(
      CallWith(kCoreFindMovieTrackOfType, CinFindTrackArgs{movie, 1, CIN_MEDIA_TEXT, CIN_TRACK_BY_TYPE}));
  CallWith(kCoreSetTrackEnabled, CinTrackEnabledArgs{text, 0});
  box = CinRect{0, 0, 160, 120};
  CallWith(kCoreSetMovieRect, CinMovieRectArgs{movie, &box});
  EXPECT_TRUE(SameRect(record->video->displayRect, RECT{0, 0, 160, 120}));
  GetRgnBox(record->updateRegion.get(), &update);
  EXPECT_TRUE(SameRect(update, RECT{0, 0, 160, 120}));

  CinRect read{};
  CallWith(kCoreGetMovieRect, CinMovieRectArgs{movie, &read});
  EXPECT_EQ(read.right, 160);
  // The box is half-open: column 160 and row 120 fall outside it.
  EXPECT_EQ(CallWith(kCoreIsPointInMovieRect, CinMoviePointArgs{movie, 159, 119}), 1);
  EXPECT_EQ(CallWith(kCoreIsPointInMovieRect, CinMoviePointArgs{movie, 160, 0}), 0);
  EXPECT_EQ(CallWith(kCoreIsPointInMovieRect, CinMoviePointArgs{movie, 0, 120}), 0);
}

TEST_F(MovieGeometry, BadRectanglesAndMoviesWithoutVisualMedia) {
  const CinMovie movie = MovieBuilder().Video(RECT{0, 0, 160, 120}).Publish();
  CinRect inverted{50, 50, 40, 60};
  // An inverted box is refused and its error is also stored as the last error; the movie's box
  // keeps its left edge at 0.
  EXPECT_EQ(CallWith(kCoreSetMovieRect, CinMovieRectArgs{movie, &inverted}), kCoreErrInvertedRect);
  EXPECT_EQ(LastError(), kCoreErrInvertedRect);
  CinRect box{};
  CallWith(kCoreGetMovieRect, CinMovieRectArgs{movie, &box});
  EXPECT_EQ(box.left, 0);

  const CinMovie soundOnly = MovieBuilder().Sound().Publish();
  CinRect some{0, 0, 10, 10};
  // A movie that has only sound has no box to set.
  EXPECT_EQ(CallWith(kCoreSetMovieRect, CinMovieRectArgs{soundOnly, &some}), kCoreErrNoVisualMedia);

  // An empty box on a movie with nothing visible changes only the box.
  const CinMovie hidden = MovieBuilder().Video(RECT{0, 0, 160, 120}, false).Publish();
  MovieRecord* record = TheLiveMovies().Find(hidden);
  const RECT before = record->video->displayRect;
  CinRect empty{5, 5, 5, 5};
  EXPECT_EQ(CallWith(kCoreSetMovieRect, CinMovieRectArgs{hidden, &empty}), 0);
  EXPECT_EQ(record->box.left, 5);
  EXPECT_TRUE(SameRect(record->video->displayRect, before));
}

TEST_F(MovieGeometry, DrawCallbacksNeedVideoOrTextBesideASprite) {
  const CinMovie spriteOnly = MovieBuilder().Sprite(RECT{0, 0, 10, 10}).Publish();
  // A sprite alone cannot take draw callbacks, and the refcon stays 0; with video beside it, the
  // refcon 7 is stored.
  EXPECT_EQ(CallWith(kCoreSetMovieDrawCallbacks, CinDrawCallbacksArgs{spriteOnly, nullptr, nullptr, 7}),
            kCoreErrNoVisualMedia);
  EXPECT_EQ(TheLiveMovies().Find(spriteOnly)->drawRefCon, 0u);
  const CinMovie withVideo = MovieBuilder().Sprite(RECT{0, 0, 10, 10}).Video(RECT{0, 0, 10, 10}).Publish();
  EXPECT_EQ(CallWith(kCoreSetMovieDrawCallbacks, CinDrawCallbacksArgs{withVideo, nullptr, nullptr, 7}), 0);
  EXPECT_EQ(TheLiveMovies().Find(withVideo)->drawRefCon, 7u);
}

TEST_F(MovieGeometry, MovieMatrixAndMatrixCalls) {
  const CinMovie movie = MovieBuilder().Video(RECT{0, 0, 10, 10}).Publish();
  CinMatrix matrix{};
  EXPECT_EQ(CallWith(kCoreGetMovieMatrix, CinMovieMatrixArgs{movie, &matrix}), 0);
  // An untouched movie matrix answers the identity's values: 0x10000 in a and 0x40000000 in w.
  EXPECT_EQ(matrix.a, 0x10000);
  EXPECT_EQ(matrix.w, 0x40000000);
  // A null matrix pointer answers kCoreErrNoMemory, and the number 4 past a live movie (the next
  // slot) is refused as a bad movie.
  EXPECT_EQ(CallWith(kCoreGetMovieMatrix, CinMovieMatrixArgs{movie, nullptr}), kCoreErrNoMemory);
  EXPECT_EQ(CallWith(kCoreGetMovieMatrix, CinMovieMatrixArgs{movie + 4, &matrix}), kCoreErrBadMovie);

  CinMatrix scale{0x20000, 0, 0, 0, 0x20000, 0, 0, 0, 0x40000000};
  CinMatrix move{0x10000, 0, 0, 0, 0x10000, 0, 5 << 16, 7 << 16, 0x40000000};
  CallWith(kCoreConcatMatrices, CinConcatMatricesArgs{&scale, &move});  // move first, then scale
  CinRect rect{0, 0, 10, 10};
  // Mapping 0..10 through the concatenated matrix moves it by 5,7 to 5..15 and 7..17, then doubles
  // it to 10..30 and 14..34.
  CallWith(kCoreMapRectThroughMatrix, CinMapRectArgs{&move, &rect});
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 14);
  EXPECT_EQ(rect.right, 30);
  EXPECT_EQ(rect.bottom, 34);
}

TEST_F(MovieGeometry, TimeRecords) {
  // Rescales a copy of the record and checks both the call's answer and the new low value.
  auto rescale = [](CinTimeRecord record, std::int32_t scale, std::int32_t expected, std::int32_t answer) {
    EXPECT_EQ(CallWith(kCoreRescaleTimeRecord, CinRescaleTimeArgs{&record, scale}), answer);
    EXPECT_EQ(static_cast<std::int32_t>(record.valueLo), expected);
  };
  // 90 at 600 per second is 150 at 1000.
  rescale(CinTimeRecord{90, 0, 600, 0}, 1000, 150, 1);
  // valueHi -1 makes the 64-bit value -7, which is -3.5 at scale 1.
  rescale(CinTimeRecord{static_cast<std::uint32_t>(-7), -1, 2, 0}, 1, -3, 1);  // truncated toward zero
  rescale(CinTimeRecord{90, 0, 0, 0}, 1000, 90, 0);                            // a zero scale changes nothing
  // A zero target scale is refused the same way, answering 0.
  rescale(CinTimeRecord{90, 0, 600, 0}, 0, 90, 0);
  CinTimeRecord huge{0xFFFFFFFFu, 0x7FFFFFFF, 1, 0};
  // A value near the 64-bit limit overflows at scale 1000, so the call answers 0 and the scale
  // stays 1.
  EXPECT_EQ(CallWith(kCoreRescaleTimeRecord, CinRescaleTimeArgs{&huge, 1000}), 0);
  EXPECT_EQ(huge.timeScale, 1);

  CinTimeRecord total{600, 0, 600, 0};
  const CinTimeRecord second{1000, 0, 1000, 0};
  // Both records are durations, and 1000 at 1000 is 600 at 600, giving 1200.
  CallWith(kCoreAddTimeRecord, CinTimeRecordArgs{&total, &second});
  EXPECT_EQ(total.valueLo, 1200u);
  const CinTimeRecord based{1000, 0, 1000, 9};
  CallWith(kCoreAddTimeRecord, CinTimeRecordArgs{&total, &based});  // a time of a base is no duration
  EXPECT_EQ(total.valueLo, 1200u);
  CallWith(kCoreSubtractTimeRecord, CinTimeRecordArgs{&total, &based});  // nor is it taken from one
  EXPECT_EQ(total.valueLo, 1200u);
  CinTimeRecord start{3000, 0, 1000, 9};
  // Subtracting a time of the same base from another time leaves a duration: 3000 - 1000 = 2000,
  // with the base cleared.
  CallWith(kCoreSubtractTimeRecord, CinTimeRecordArgs{&start, &based});
  EXPECT_EQ(start.valueLo, 2000u);
  EXPECT_EQ(start.timeBase, 0u);
}

TEST_F(MovieGeometry, MediaTimesAndTheirScales) {
  const CinMovie movie = MovieBuilder().Duration(6000, 600).Video(RECT{0, 0, 10, 10}).Publish();
  const auto video = static_cast<CinTrack>(CallWith(kCoreGetMovieTrackByIndex, CinTrackIndexArgs{movie, 1}));
  // The medium's scale is set directly on the recording fake, to 1000 against the movie's 600.
  static_cast<RecordingMedium*>(TheLiveMovies().Find(movie)->video.get())->timeScale = 1000;
  EXPECT_EQ(CallWith(kCoreScaleTimeToMedia, CinScaleTimeArgs{601, video}), 1002);  // 1001.67 rounded
  // Negative times round to the nearest value in the same way, so -1001.67 becomes -1002.
  EXPECT_EQ(CallWith(kCoreScaleTimeToMedia, CinScaleTimeArgs{-601, video}), -1002);
  // A media time beyond 32 bits is answered as 0x80000000, never as 0.
  EXPECT_EQ(CallWith(kCoreScaleTimeToMedia, CinScaleTimeArgs{0x7FFFFFFF, video}), INT32_MIN);
  EXPECT_EQ(CallWith(kCoreScaleTimeToMedia, CinScaleTimeArgs{-0x7FFFFFFF, video}), INT32_MIN);
  // Here video ^ 0xFFFF is taken as the medium's number and answers its scale of 1000; the track
  // number itself is not a medium, so it answers 1 and stores kCoreErrBadMedia.
  EXPECT_EQ(CallWith(kCoreGetMediaTimeScale, CinMediaArgs{video ^ 0xFFFFu}), 1000);
  EXPECT_EQ(CallWith(kCoreGetMediaTimeScale, CinMediaArgs{video}), 1);
  EXPECT_EQ(LastError(), kCoreErrBadMedia);
  // Track 0 answers 0 and stores kCoreErrBadTrack.
  EXPECT_EQ(CallWith(kCoreScaleTimeToMedia, CinScaleTimeArgs{601, 0}), 0);
  EXPECT_EQ(LastError(), kCoreErrBadTrack);

  std::int32_t start = 99, duration = 99;
  // With a set range, the play range is start 0 and the 6000 duration.
  CallWith(kCoreGetMoviePlayRange, CinMovieRangeArgs{movie, &start, &duration});
  EXPECT_EQ(start, 0);
  EXPECT_EQ(duration, 6000);
  // When the movie is marked as playing whole, the start answers -1 and the duration is left
  // unwritten.
  TheLiveMovies().Find(movie)->wholeMovieRange = true;
  duration = 99;
  CallWith(kCoreGetMoviePlayRange, CinMovieRangeArgs{movie, &start, &duration});
  EXPECT_EQ(start, -1);
  EXPECT_EQ(duration, 99);
}

TEST_F(MovieGeometry, RectanglesScaleToTheScreenAndWindowsAlignToTheDisplaysSteps) {
  HDC info = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  const int perInch = GetDeviceCaps(info, LOGPIXELSX);
  DeleteDC(info);
  CinRect rect{10, 20, 10 + 72, 20 + 144};  // one inch by two at 72 dots an inch
  // Scaling treats the rectangle as 72 dots an inch: the left edge stays, and the size becomes one
  // and two inches at the display's LOGPIXELSX.
  EXPECT_EQ(CallWith(kCoreScaleRectToScreen, CinRectArgs{&rect}), 0);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.right - rect.left, perInch);
  EXPECT_EQ(rect.bottom - rect.top, 2 * perInch);

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "AlignTestWindow";
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  HWND window = CreateWindowExA(0, "AlignTestWindow", "", WS_POPUP, 3, 5, 40, 30, nullptr, nullptr, nullptr, nullptr);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const int step = 2;  // the emulated 16-bit display: mode 6
  ASSERT_EQ(movielib::imaging::GetDisplayMode(), 6);
  // Aligning moves the window so its client origin lands on the next step: right by step minus x
  // mod 2 and down by 4 minus y mod 4, with the size unchanged.
  CallWith(kCoreAlignWindowForDisplay, CinAlignWindowArgs{window, 0, nullptr});
  RECT frame;
  GetWindowRect(window, &frame);
  EXPECT_EQ(frame.left, 3 + step - origin.x % step);
  EXPECT_EQ(frame.top, 5 + 4 - origin.y % 4);
  EXPECT_EQ(frame.right - frame.left, 40);
  // Already on a boundary: a whole step further.
  CallWith(kCoreAlignWindowForDisplay, CinAlignWindowArgs{window, 0, nullptr});
  RECT again;
  GetWindowRect(window, &again);
  EXPECT_EQ(again.left, frame.left + step);
  EXPECT_EQ(again.top, frame.top + 4);
  // The window and its class are removed, so the class name is free for the next run.
  DestroyWindow(window);
  UnregisterClassA("AlignTestWindow", nullptr);
}

}  // namespace
}  // namespace cincore::test_support
