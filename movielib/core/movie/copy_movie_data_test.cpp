// Copies of movie data: the picture at a time as a packed DIB or a bitmap,
// the text of a time range, into new or given block handles or onto the
// clipboard; and the checks on the movie, the range and the arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "block_selectors.h"
#include "block_table.h"
#include "movie/copy_movie_data.h"
#include "text/text_playback_test_support.h"
#include "video/video_playback_test_support.h"
#include "win/user.h"

namespace cincore::test_support {
namespace {

constexpr FourCharCode kDibFormat = CIN_FOUR_CC('D', 'I', 'B', ' ');
constexpr FourCharCode kBmpFormat = CIN_FOUR_CC('B', 'M', 'P', ' ');
constexpr FourCharCode kTextFormat = CIN_FOUR_CC('T', 'E', 'X', 'T');

class CopyMovieData : public VideoPlayback {
 protected:
  // Packs the arguments in the struct's order; track and reserved default to 0.
  std::int32_t Copy(CinMovie movie, FourCharCode format, BlockHandle handle, BlockHandle* created, std::int32_t time,
                    std::int32_t duration, std::uint32_t flags, CinTrack track = 0, std::uint32_t reserved = 0) {
    CinCopyMovieDataArgs args{movie, track, format, handle, created, time, duration, flags, reserved};
    return Call(kCoreCopyMovieData, &args);
  }
  // Copies the whole block, as large as the table says it is.
  std::vector<std::uint8_t> BytesOf(BlockHandle handle) {
    BlockTable* table = OwnTable();
    table->Lock(handle);
    const auto* p = static_cast<const std::uint8_t*>(table->Pointer(handle));
    std::vector<std::uint8_t> bytes(p, p + table->Size(handle));
    table->Unlock(handle);
    return bytes;
  }
};

TEST_F(CopyMovieData, ThePictureAtATimeAsAPackedDIBOrABitmap) {
  const CinMovie movie = Open(MovieOfDepth(24));
  ASSERT_NE(movie, 0u);
  BlockHandle created = 0;
  // Flags 1 with no handle: a new block is made and returned through created.
  ASSERT_EQ(Copy(movie, kDibFormat, 0, &created, 0, 1, 1), 0);
  ASSERT_NE(created, 0u);
  const std::vector<std::uint8_t> dib = BytesOf(created);
  // 40 is the size of BITMAPINFOHEADER; a 24-bit DIB has no colour table, so the pixels start
  // right after it.
  ASSERT_GE(dib.size(), 40u);
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib.data(), sizeof header);
  EXPECT_EQ(header.biWidth, kWidth);
  EXPECT_EQ(header.biHeight, kHeight);
  EXPECT_EQ(header.biBitCount, 24);
  const std::vector<Rgb> source = SourceColours(24, 0);
  // DIB rows are padded to 4 bytes: a width of 5 gives 15 bytes, padded to 16.
  const std::size_t rowBytes = (std::size_t(kWidth) * 3 + 3) / 4 * 4;
  int differing = 0;
  for (int y = 0; y < kHeight; ++y) {
    // With a positive height the DIB is stored bottom-up, so source row y is DIB row kHeight-1-y,
    // and each pixel is blue, green, red.
    const std::uint8_t* row = dib.data() + 40 + std::size_t(kHeight - 1 - y) * rowBytes;
    for (int x = 0; x < kWidth; ++x) {
      const Rgb& c = source[std::size_t(y) * kWidth + x];
      if (row[3 * x] != c.b || row[3 * x + 1] != c.g || row[3 * x + 2] != c.r) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
  CinBlockArgs dispose{created};
  Call(kCoreDisposeBlockHandle, &dispose);

  // A bitmap in the caller's block: its handle and its palette's.
  CinNewBlockArgs size{4};
  const auto given = static_cast<BlockHandle>(Call(kCoreNewBlockHandle, &size));
  // Flags 0 with a given 4-byte handle: the handle is resized to the two handle values.
  ASSERT_EQ(Copy(movie, kBmpFormat, given, nullptr, 0, 1, 0), 0);
  const std::vector<std::uint8_t> handles = BytesOf(given);
  ASSERT_EQ(handles.size(), 2 * sizeof(void*));
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;
  std::memcpy(&bitmap, handles.data(), sizeof(void*));
  std::memcpy(&palette, handles.data() + sizeof(void*), sizeof(void*));
  BITMAP info{};
  ASSERT_NE(GetObjectA(bitmap, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, kWidth);
  EXPECT_EQ(info.bmHeight, kHeight);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  const COLORREF corner = GetPixel(memory, kWidth - 1, kHeight - 1);
  const Rgb& expected = source.back();
  // Red and blue are compared in their top five bits only, so a window format with fewer bits per
  // channel still matches.
  EXPECT_EQ(GetRValue(corner) & 0xF8, expected.r & 0xF8);
  EXPECT_EQ(GetBValue(corner) & 0xF8, expected.b & 0xF8);
  SelectObject(memory, previous);
  DeleteDC(memory);
  // The bitmap and palette now belong to the test, which deletes them.
  DeleteObject(bitmap);
  if (palette != nullptr) DeleteObject(palette);
  CinBlockArgs disposeGiven{given};
  Call(kCoreDisposeBlockHandle, &disposeGiven);
  Dispose(movie);
}

TEST_F(CopyMovieData, TheTextOfARangeJoinedByLineEndsAndCleaned) {
  // The samples carry a tab and bytes Clean rewrites to quotes and a dash.
  const CinMovie movie =
      Open(TextMovie({PictureSample("First"), PictureSample("Tab\there"), PictureSample("\xD2Quoted\xD3 \xD0")}, 100));
  ASSERT_NE(movie, 0u);
  // A zero-sized given block, grown by the copy.
  CinNewBlockArgs size{0};
  const auto given = static_cast<BlockHandle>(Call(kCoreNewBlockHandle, &size));
  ASSERT_EQ(Copy(movie, kTextFormat, given, nullptr, 0, 300, 0), 0);
  const std::vector<std::uint8_t> text = BytesOf(given);
  // 7 + 10 + 12 bytes of text plus the 0: the length 30 keeps the terminating 0 in the string.
  EXPECT_EQ(std::string(text.begin(), text.end()), std::string("First\r\nTab here\r\n\"Quoted\" -\r\n\0", 30));
  // The range's end is its own: the first two samples only.
  BlockHandle created = 0;
  ASSERT_EQ(Copy(movie, kTextFormat, 0, &created, 0, 200, 1), 0);
  const std::vector<std::uint8_t> two = BytesOf(created);
  // 7 + 10 bytes plus the 0 give 18.
  EXPECT_EQ(std::string(two.begin(), two.end()), std::string("First\r\nTab here\r\n\0", 18));
  Dispose(movie);
}

TEST_F(CopyMovieData, OntoTheClipboardTheCallerHasOpen) {
  const CinMovie movie = Open(MovieOfDepth(16));
  ASSERT_NE(movie, 0u);
  // Closed: refused, and nothing is left behind.
  EXPECT_EQ(Copy(movie, kDibFormat, 0, nullptr, 0, 1, 0), kCoreErrNoMemory);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_EQ(Copy(movie, kDibFormat, 0, nullptr, 0, 1, 0), 0);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  ASSERT_EQ(Copy(movie, kBmpFormat, 0, nullptr, 0, 1, 0), 0);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  // A palette comes along with the bitmap at depth 16 too.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_PALETTE));
  EmptyClipboard();
  CloseClipboard();
  Dispose(movie);
}

TEST_F(CopyMovieData, RefusesBadMoviesRangesAndArguments) {
  const CinMovie movie = Open(MovieOfDepth(8));
  ASSERT_NE(movie, 0u);
  CinMovieArgs durationArgs{movie};
  const std::int32_t duration = Call(kCoreGetMovieDuration, &durationArgs);
  BlockHandle created = 0;
  struct Case {
    const char* what;
    CinMovie movie;
    FourCharCode format;
    BlockHandle* created;
    std::int32_t time, duration;
    std::uint32_t flags, reserved;
    std::int32_t expected;
  };
  // Each case but one passes flags 1, so the create path checks its out pointer; the order of the
  // rows follows the order of the checks.
  const Case cases[] = {
      {"no movie", 0x12345, kDibFormat, &created, 0, 1, 1, 0, kCoreErrBadMovie},
      {"time past the end", movie, kDibFormat, &created, duration + 1, 1, 1, 0, kCoreErrTimeOutside},
      {"negative time", movie, kDibFormat, &created, -1, 1, 1, 0, kCoreErrTimeOutside},
      {"no duration", movie, kDibFormat, &created, 0, 0, 1, 0, kCoreErrBadDuration},
      {"range past the end", movie, kDibFormat, &created, duration - 1, 5, 1, 0, kCoreErrBadDuration},
      {"no out pointer", movie, kDibFormat, nullptr, 0, 1, 1, 0, kCoreErrParameter},
      {"reserved set", movie, kDibFormat, &created, 0, 1, 1, 7, kCoreErrParameter},
      {"unknown format", movie, CIN_FOUR_CC('P', 'I', 'C', 'T'), &created, 0, 1, 1, 0, kCoreErrNoDataHandler},
      {"text without a text track", movie, kTextFormat, &created, 0, 1, 1, 0, kCoreErrBadTrack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    created = 0;
    EXPECT_EQ(Copy(c.movie, c.format, 0, c.created, c.time, c.duration, c.flags, 0, c.reserved), c.expected);
    // No refusal leaves a block in created.
    EXPECT_EQ(created, 0u);
  }
  CinFindTrackArgs find{movie, 1, CIN_FOUR_CC('v', 'i', 'd', 'e'), 1};
  const auto video = static_cast<CinTrack>(Call(kCoreFindMovieTrackOfType, &find));
  ASSERT_NE(video, 0u);
  // A video track given for text is refused as a bad track.
  EXPECT_EQ(Copy(movie, kTextFormat, 0, &created, 0, 1, 1, video), kCoreErrBadTrack);
  Dispose(movie);
}

}  // namespace
}  // namespace cincore::test_support
