#include "core/moviefile/mpeg_stream_scan.h"

#include <gtest/gtest.h>

#include "core/moviefile/movie_file_errors.h"
#include "mpeg_system_writer.h"

namespace movielib::core::moviefile {
namespace {

std::int16_t Scan(const moview::Bytes& file, MpegStreamFacts* facts, std::int64_t offset = 0) {
  MemoryMovieData data(file);
  return ScanMpegSystemStream(data, offset, static_cast<std::int64_t>(file.size()) - offset, 2, facts);
}

TEST(ScanMpegSystemStream, LearnsPicturesSoundAndDurationFromThePacks) {
  moview::MpegStream stream;
  stream.packs = 40;
  stream.durationMs = 4000;
  stream.width = 352;
  stream.height = 240;
  stream.pictureRateCode = 5;  // 30 per second
  stream.audioRateIndex = 1;
  stream.audioMode = 3;  // mono
  MpegStreamFacts facts;
  ASSERT_EQ(Scan(moview::WriteMpegSystemStream(stream), &facts), 0);
  EXPECT_TRUE(facts.videoFound);
  EXPECT_TRUE(facts.audioFound);
  EXPECT_EQ(facts.width, 352);
  EXPECT_EQ(facts.height, 240);
  EXPECT_EQ(facts.pictureRateCode, 5);
  EXPECT_EQ(facts.audioRate, 0xBB800000u);  // 48000 Hz
  EXPECT_FALSE(facts.stereo);
  EXPECT_EQ(facts.muxRate, 3528u * 50);
  EXPECT_EQ(facts.duration, 2400);
  EXPECT_EQ(facts.pictures, 120u);
}

TEST(ScanMpegSystemStream, CountsPicturesAtEveryPictureRate) {
  // A stream of 1,000 seconds counts a thousand times the rate's pictures
  // per second, so the fractional rates show to the last digit.
  const std::uint32_t thousandSeconds[16] = {24000, 23976, 24000, 25000, 29970, 30000, 50000, 59940,
                                             60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000};
  for (std::uint8_t code = 1; code < 16; ++code) {
    moview::MpegStream stream;
    stream.durationMs = 1000000;
    stream.pictureRateCode = code;
    stream.audio = false;
    MpegStreamFacts facts;
    ASSERT_EQ(Scan(moview::WriteMpegSystemStream(stream), &facts), 0) << int{code};
    EXPECT_EQ(facts.duration, 600000) << int{code};
    EXPECT_EQ(facts.pictures, thousandSeconds[code]) << int{code};
  }
  // One second at 29.97 pictures a second: (600 x 29.97 + 300) / 600.
  moview::MpegStream second;
  second.durationMs = 1000;
  second.pictureRateCode = 4;
  MpegStreamFacts facts;
  ASSERT_EQ(Scan(moview::WriteMpegSystemStream(second), &facts), 0);
  EXPECT_EQ(facts.pictures, 30u);
}

TEST(ScanMpegSystemStream, TheDurationWrapsWithTheClock) {
  moview::MpegStream stream;
  stream.durationMs = 1000;
  stream.firstClock = (std::uint64_t{1} << 33) - 45000;  // half a second before the clock wraps
  stream.audio = false;
  // Only the last second of the stream is searched for the last stamps: at
  // 1,000 bytes a second, the packs after the wrap.
  stream.muxRate = 20;
  stream.payloadBytes = 100;
  const moview::Bytes file = [&] {
    moview::Bytes leading(50, 0x77);
    const moview::Bytes body = moview::WriteMpegSystemStream(stream);
    leading.insert(leading.end(), body.begin(), body.end());
    return leading;
  }();
  MpegStreamFacts facts;
  ASSERT_EQ(Scan(file, &facts, 50), 0);
  EXPECT_EQ(facts.duration, 600);
  EXPECT_FALSE(facts.audioFound);
}

TEST(ScanMpegSystemStream, RefusesWhatIsNoStream) {
  MpegStreamFacts facts;
  MemoryMovieData none(moview::Bytes{});
  EXPECT_EQ(ScanMpegSystemStream(none, 0, 0, 2, &facts), kBadStreamBounds);
  EXPECT_EQ(ScanMpegSystemStream(none, -1, 10, 2, &facts), kBadStreamBounds);

  moview::Bytes packStartThenJunk = {0, 0, 1, 0xBA};
  packStartThenJunk.resize(600, 0x42);
  EXPECT_EQ(Scan(packStartThenJunk, &facts), kBadStream);

  moview::MpegStream stream;
  stream.aspectCode = 0;  // a sequence header no decoder takes
  EXPECT_EQ(Scan(moview::WriteMpegSystemStream(stream), &facts), kBadStream);

  // Nothing to show or to time pictures by: no picture size, no picture
  // rate, no time at all, or time stamps that end before the first clock
  // reference (the clock did not wrap: they went back).
  moview::MpegStream noWidth;
  noWidth.width = 0;
  moview::MpegStream noHeight;
  noHeight.height = 0;
  moview::MpegStream noRate;
  noRate.pictureRateCode = 0;
  moview::MpegStream noTime;
  noTime.durationMs = 0;
  for (const moview::MpegStream& refused : {noWidth, noHeight, noRate, noTime}) {
    EXPECT_EQ(Scan(moview::WriteMpegSystemStream(refused), &facts), kBadStream);
  }
  moview::MpegStream backward;
  backward.firstClock = 90000 * 10;
  moview::Bytes goesBack = moview::WriteMpegSystemStream(backward);
  // The first pack's clock reference a minute later than every stamp after it.
  const std::uint64_t later = 90000 * 70;
  goesBack[4] = static_cast<std::uint8_t>(0x21 | (later >> 29 & 0x0E));
  goesBack[5] = static_cast<std::uint8_t>(later >> 22);
  goesBack[6] = static_cast<std::uint8_t>((later >> 14 & 0xFE) | 1);
  goesBack[7] = static_cast<std::uint8_t>(later >> 7);
  goesBack[8] = static_cast<std::uint8_t>((later << 1 & 0xFE) | 1);
  EXPECT_EQ(Scan(goesBack, &facts), kBadStream);

  // A packet longer than the stream.
  moview::Bytes cut = moview::WriteMpegSystemStream(moview::MpegStream{});
  cut.resize(100);
  EXPECT_EQ(Scan(cut, &facts), kBadStream);
}

// A stream kept inside a larger file, with the file's other data after it
// (a movie resource in an archive): the stream is the packs up to its end
// code, and what follows is not read as the stream's.
TEST(ScanMpegSystemStream, AStreamFollowedByOtherDataEndsAtItsEndCode) {
  moview::MpegStream stream;
  stream.packs = 40;
  stream.durationMs = 4000;
  const moview::Bytes alone = moview::WriteMpegSystemStream(stream);
  MpegStreamFacts whole;
  ASSERT_EQ(Scan(alone, &whole), 0);
  EXPECT_EQ(whole.streamBytes, 0u) << "it runs to the end of what it was given";

  moview::Bytes inArchive(64, 0x5A);  // the archive's data before it
  inArchive.insert(inArchive.end(), alone.begin(), alone.end());
  for (int i = 0; i < 300000; ++i) inArchive.push_back(static_cast<std::uint8_t>(i * 7 + 3));  // after it
  MpegStreamFacts facts;
  ASSERT_EQ(Scan(inArchive, &facts, 64), 0);
  EXPECT_EQ(facts.streamBytes, alone.size());
  EXPECT_EQ(facts.duration, whole.duration);
  EXPECT_EQ(facts.pictures, whole.pictures);

  // Without its end code the stream ends where its packs stop.
  moview::MpegStream open = stream;
  open.endCode = false;
  const moview::Bytes unended = moview::WriteMpegSystemStream(open);
  moview::Bytes followed = unended;
  followed.resize(unended.size() + 200000, 0x77);
  ASSERT_EQ(Scan(followed, &facts), 0);
  EXPECT_EQ(facts.streamBytes, unended.size());
  EXPECT_EQ(facts.duration, whole.duration);
}

}  // namespace
}  // namespace movielib::core::moviefile
