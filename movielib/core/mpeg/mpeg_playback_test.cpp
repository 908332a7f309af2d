// MPEG movies play through the library and MPEGSYST.CVC into a window of
// the layer: the build-time test movies (moview's test pictures and a tone,
// encoded by a real encoder) show their pictures at their times within the
// codec's error and sound their tone on the null device; seeking, rates,
// the switch between two streams of an 'MPEG' track, frame copies, and a
// stream the decoder refuses. The medium's time line (edits, stepping) is
// checked apart on segment tables of its own. With VELMOR_MPEG_RECORDING
// naming a folder, the first test also writes what the window showed
// ("mpeg_window.bmp") and the sound the null device carried
// ("mpeg_tone.wav") there, and keeps the window up for three seconds, for a
// look at it on a real display.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cincore/image_codec_calls.h"
#include "datahandler/data_handler_layer.h"
#include "datahandler/movie_playback_world.h"
#include "movie/movie_record.h"
#include "movie/playback_functions.h"
#include "movie/validation.h"
#include "mpeg/mpeg_media.h"
#include "mpeg/mpeg_streams.h"
#include "imaging/picture_dib.h"
#include "picture/picture_at_time.h"
#include "picture/picture_objects.h"
#include "mpeg_elementary_mux.h"
#include "mpeg_test_movies.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"
#include "platform/testing/wav_file.h"
#include "sample_movies.h"
#include "win/gdi.h"
#include "win/user.h"

namespace cincore::test_support {
namespace {

using namespace mpeg_test_movies;

constexpr std::uint32_t kStartMs = 300000;
constexpr std::uint32_t kAudioRate = 44100;
// How near two MPEG decoders' output of the same stream lies: pictures in
// dB of peak signal to noise (37 dB measured against ffmpeg's, its colour
// conversion rounding otherwise), sound samples in 16-bit steps.
constexpr double kSameDecodeDb = 34.0;
constexpr int kSameDecodeSteps = 4;

// RGB rows, top first, of the window's area as the layer shows it.
std::vector<std::uint8_t> WindowPixels(HWND window, int width, int height) {
  HDC dc = GetDC(window);
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
    }
  }
  ReleaseDC(window, dc);
  return rgb;
}

// A picture as the layer would show it in the window at that size: drawn
// (stretched) into a bitmap like the window's and read back.
std::vector<std::uint8_t> AsShown(HWND window, const std::vector<std::uint8_t>& rgb, int width, int height,
                                  int shownWidth, int shownHeight) {
  HDC windowDc = GetDC(window);
  HDC memory = CreateCompatibleDC(windowDc);
  HBITMAP bitmap = CreateCompatibleBitmap(windowDc, shownWidth, shownHeight);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<std::uint8_t> bits;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) bits.insert(bits.end(), {rgb[i + 2], rgb[i + 1], rgb[i], 0});
  SetStretchBltMode(memory, COLORONCOLOR);
  StretchDIBits(memory, 0, 0, shownWidth, shownHeight, 0, 0, width, height, bits.data(), &info, DIB_RGB_COLORS,
                SRCCOPY);
  std::vector<std::uint8_t> shown;
  for (int y = 0; y < shownHeight; ++y) {
    for (int x = 0; x < shownWidth; ++x) {
      const COLORREF c = GetPixel(memory, x, y);
      shown.insert(shown.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
    }
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, windowDc);
  return shown;
}

void Put16(std::ofstream& out, std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::ofstream& out, std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); }

void WriteBmp(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height) {
  std::ofstream out(path, std::ios::binary);
  const int rowBytes = (width * 3 + 3) & ~3;
  const auto image = static_cast<std::uint32_t>(rowBytes * height);
  out.write("BM", 2);
  Put32(out, 54 + image);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height));
  Put16(out, 1);
  Put16(out, 24);
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  std::vector<char> row(static_cast<std::size_t>(rowBytes), 0);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
      row[3 * x] = static_cast<char>(rgb[at + 2]);
      row[3 * x + 1] = static_cast<char>(rgb[at + 1]);
      row[3 * x + 2] = static_cast<char>(rgb[at]);
    }
    out.write(row.data(), rowBytes);
  }
}

class MpegPlayback : public MoviePlaybackWorld {
 protected:
  MpegPlayback() : MoviePlaybackWorld({kStartMs, kAudioRate, 200, 160}) {}
  std::vector<std::string> Components() const override { return {CINFILE_COMPONENT, MPEGSYST_COMPONENT, RAWDCMP_COMPONENT}; }

  // The bytes as a movie in the window, active; 0 and the error when it does not open.
  CinMovie Open(const std::vector<std::uint8_t>& file, std::int32_t* error = nullptr) {
    static int count = 0;
    return OpenMovie(file, "mpeg" + std::to_string(++count) + ".mpg", error);
  }

  static MpegMedia& Medium(CinMovie movie) { return static_cast<MpegMedia&>(*ValidateMovie(movie)->mpeg); }

  double ShownPsnr(const TestMovie& source, std::uint32_t n, int width, int height) {
    const auto expected = AsShown(window_, SourcePicture(source, n), source.width, source.height, width, height);
    return Psnr(WindowPixels(window_, width, height), expected);
  }
};

TEST_F(MpegPlayback, AStreamPlaysItsPicturesAndToneIntoTheWindow) {
  const CinMovie movie = Open(ReadFile(PathOf(kToneMovie, ".mpg")));
  ASSERT_NE(movie, 0u);
  MpegMedia& medium = Medium(movie);
  // One stream from time 0, then the final entry at its end.
  ASSERT_EQ(medium.segments.size(), 2u);
  EXPECT_EQ(medium.timeScale, 600);
  // Two seconds of pictures; the tone's last Layer II frame reaches a little further.
  EXPECT_GE(medium.duration, 1200);
  EXPECT_LE(medium.duration, 1210);
  EXPECT_EQ(medium.segments[1].startTime, medium.duration);
  EXPECT_EQ(medium.segments[1].flags, kSegmentFinal);
  EXPECT_EQ(medium.frameTotal, kToneMovie.pictures);

  platform::test_hooks::SetClock(kStartMs);
  SetMovieRate(movie, 0x10000);
  PlayBetween(movie, 0, 490);
  // Picture 12 is shown from 480 ms to 520 ms.
  EXPECT_GT(ShownPsnr(kToneMovie, 12, 160, 120), 30.0);
  EXPECT_LT(ShownPsnr(kToneMovie, 20, 160, 120), 25.0);
  PlayBetween(movie, 525, 1015);
  EXPECT_GT(ShownPsnr(kToneMovie, 25, 160, 120), 30.0);
  const std::vector<std::uint8_t> shown = WindowPixels(window_, 160, 120);
  PlayBetween(movie, 1050, 2100);
  // Standing at its end the movie keeps its last picture.
  EXPECT_GT(ShownPsnr(kToneMovie, kToneMovie.pictures - 1, 160, 120), 30.0);
  const std::vector<std::int16_t> sound = platform::test_hooks::TakeNullAudio();
  if (const char* recordings = std::getenv("VELMOR_MPEG_RECORDING")) {
    WriteBmp(std::string(recordings) + "/mpeg_window.bmp", shown, 160, 120);
    platform::test_hooks::WriteStereoWav(std::string(recordings) + "/mpeg_tone.wav", sound, kAudioRate);
    ShowFor(3000);
  }
  ASSERT_GE(sound.size(), 2u * kAudioRate * 3 / 2);
  EXPECT_NEAR(ToneFrequency(sound, kAudioRate), kToneMovie.toneHz, kToneMovie.toneHz * 0.02);
  SetMovieRate(movie, 0);
}

// Every picture of a movie, and all of its sound, as ffmpeg decodes the
// same system stream. Two MPEG decoders agree up to their inverse
// transforms' and colour conversions' rounding: each picture shown is far
// nearer ffmpeg's picture of that number than its neighbours are, and each
// sound sample lies within a few steps of ffmpeg's.
TEST_F(MpegPlayback, EveryPictureAndEverySoundSampleIsFfmpegsDecode) {
  const TestMovie& source = kToneMovie;
  const std::vector<std::uint8_t> decoded = ReadFile(PathOf(source, ".decoded.rgb"));
  const std::size_t pictureBytes = std::size_t{source.width} * source.height * 3;
  ASSERT_EQ(decoded.size(), pictureBytes * source.pictures);
  const auto picture = [&](std::uint32_t n) {
    const auto* at = decoded.data() + pictureBytes * n;
    return std::vector<std::uint8_t>(at, at + pictureBytes);
  };
  const CinMovie movie = Open(ReadFile(PathOf(source, ".mpg")));
  ASSERT_NE(movie, 0u);
  for (std::uint32_t n = 0; n < source.pictures; ++n) {
    SCOPED_TRACE(n);
    // The middle of picture n's time, in units of 600 a second.
    CinTimeRecord at{(2 * n + 1) * 300 / source.picturesPerSecond, 0, 600, 0};
    GoToMovieTime(movie, &at);
    PlayBetween(movie, n, n);
    const std::vector<std::uint8_t> shown = WindowPixels(window_, source.width, source.height);
    const double own = Psnr(shown, picture(n));
    EXPECT_GT(own, kSameDecodeDb);
    if (n + 1 < source.pictures) {
      EXPECT_GT(own, Psnr(shown, picture(n + 1)) + 3.0);
    }
    if (n > 0) {
      EXPECT_GT(own, Psnr(shown, picture(n - 1)) + 3.0);
    }
  }

  // The sound from the start to past the end.
  platform::test_hooks::TakeNullAudio();
  CinTimeRecord start{0, 0, 600, 0};
  GoToMovieTime(movie, &start);
  platform::test_hooks::SetClock(kStartMs);
  SetMovieRate(movie, 0x10000);
  PlayBetween(movie, 0, 3000);
  SetMovieRate(movie, 0);
  const std::vector<std::int16_t> sound = platform::test_hooks::TakeNullAudio();
  const std::vector<std::uint8_t> pcm = ReadFile(PathOf(source, ".decoded.pcm"));
  std::vector<std::int16_t> expected(pcm.size() / 2);
  for (std::size_t i = 0; i < expected.size(); ++i)
    expected[i] = static_cast<std::int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
  ASSERT_GT(expected.size(), 2u * kAudioRate);
  ASSERT_GE(sound.size(), expected.size());
  int worst = 0;
  std::size_t worstAt = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const int d = std::abs(int{sound[i]} - int{expected[i]});
    if (d > worst) {
      worst = d;
      worstAt = i;
    }
  }
  EXPECT_LE(worst, kSameDecodeSteps) << "at frame " << worstAt / 2 << " of " << expected.size() / 2;
}

// A copy of the tone movie whose picture 2 has lost its data (its header
// is left): that picture's time shows picture 1, and every later picture
// keeps its own time (from picture 12, the next intra picture, on they are
// ffmpeg's pictures of the whole stream), and the sound is the whole
// stream's.
TEST_F(MpegPlayback, APictureWithoutDataLeavesTheLaterPicturesAtTheirTimes) {
  const TestMovie& source = kToneMovie;
  std::vector<std::uint8_t> video = ReadFile(PathOf(source, ".m1v"));
  const std::vector<std::uint8_t> audio = ReadFile(PathOf(source, ".mp2"));
  // Picture 2's slices: from the first slice start code after its header
  // to the next picture's start code.
  const auto startCode = [&](std::size_t from, auto isCode) {
    for (std::size_t i = from; i + 3 < video.size(); ++i) {
      if (video[i] == 0 && video[i + 1] == 0 && video[i + 2] == 1 && isCode(video[i + 3])) return i;
    }
    return video.size();
  };
  const auto isPicture = [](std::uint8_t code) { return code == 0x00; };
  std::size_t header = 0;
  for (int n = 0; n <= 2; ++n) header = startCode(n == 0 ? 0 : header + 4, isPicture);
  const std::size_t slices = startCode(header + 4, [](std::uint8_t code) { return code >= 0x01 && code <= 0xAF; });
  const std::size_t next = startCode(header + 4, isPicture);
  ASSERT_LT(slices, next);
  ASSERT_LT(next, video.size());
  video.erase(video.begin() + static_cast<std::ptrdiff_t>(slices), video.begin() + static_cast<std::ptrdiff_t>(next));
  moview::ElementaryStreams streams;
  streams.video = video;
  streams.audio = audio;
  const std::optional<moview::Bytes> stream = moview::MuxMpegSystemStream(streams);
  ASSERT_TRUE(stream.has_value());

  const std::vector<std::uint8_t> decoded = ReadFile(PathOf(source, ".decoded.rgb"));
  const std::size_t pictureBytes = std::size_t{source.width} * source.height * 3;
  ASSERT_EQ(decoded.size(), pictureBytes * source.pictures);
  const auto picture = [&](std::uint32_t n) {
    const auto* at = decoded.data() + pictureBytes * n;
    return std::vector<std::uint8_t>(at, at + pictureBytes);
  };
  const CinMovie movie = Open(std::vector<std::uint8_t>(stream->begin(), stream->end()));
  ASSERT_NE(movie, 0u);
  EXPECT_EQ(Medium(movie).frameTotal, source.pictures);
  const auto shownAt = [&](std::uint32_t n) {
    CinTimeRecord at{(2 * n + 1) * 300 / source.picturesPerSecond, 0, 600, 0};
    GoToMovieTime(movie, &at);
    PlayBetween(movie, n, n);
    return WindowPixels(window_, source.width, source.height);
  };
  EXPECT_GT(Psnr(shownAt(2), picture(1)), kSameDecodeDb) << "picture 2's time shows picture 1";
  for (std::uint32_t n : {12u, 13u, 30u, source.pictures - 1}) {
    SCOPED_TRACE(n);
    const std::vector<std::uint8_t> shown = shownAt(n);
    const double own = Psnr(shown, picture(n));
    EXPECT_GT(own, kSameDecodeDb);
    EXPECT_GT(own, Psnr(shown, picture(n - 1)) + 3.0);
    if (n + 1 < source.pictures) {
      EXPECT_GT(own, Psnr(shown, picture(n + 1)) + 3.0);
    }
  }

  platform::test_hooks::TakeNullAudio();
  CinTimeRecord start{0, 0, 600, 0};
  GoToMovieTime(movie, &start);
  platform::test_hooks::SetClock(kStartMs);
  SetMovieRate(movie, 0x10000);
  PlayBetween(movie, 0, 3000);
  SetMovieRate(movie, 0);
  const std::vector<std::int16_t> sound = platform::test_hooks::TakeNullAudio();
  const std::vector<std::uint8_t> pcm = ReadFile(PathOf(source, ".decoded.pcm"));
  ASSERT_GE(sound.size(), pcm.size() / 2);
  int worst = 0;
  for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
    worst =
        std::max(worst, std::abs(int{sound[i]} - int{static_cast<std::int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8))}));
  }
  EXPECT_LE(worst, kSameDecodeSteps);
}

TEST_F(MpegPlayback, SeekingAndRatesMoveThePicture) {
  const CinMovie movie = Open(ReadFile(PathOf(kToneMovie, ".mpg")));
  ASSERT_NE(movie, 0u);
  // Standing at a time shows the picture there.
  CinTimeRecord at{600, 0, 600, 0};  // 1 s: picture 25
  GoToMovieTime(movie, &at);
  PlayBetween(movie, 0, 0);
  EXPECT_GT(ShownPsnr(kToneMovie, 25, 160, 120), 30.0);
  // Back to an earlier time.
  CinTimeRecord back{120, 0, 600, 0};  // 200 ms: picture 5
  GoToMovieTime(movie, &back);
  PlayBetween(movie, 10, 10);
  EXPECT_GT(ShownPsnr(kToneMovie, 5, 160, 120), 30.0);
  // Twice the rate from 200 ms: the task 385 ms later finds the movie at
  // 970 ms, picture 24.
  platform::test_hooks::SetClock(kStartMs + 100);
  SetMovieRate(movie, 0x20000);
  PlayBetween(movie, 100, 485);
  EXPECT_GT(ShownPsnr(kToneMovie, 24, 160, 120), 30.0);
  SetMovieRate(movie, 0);
}

TEST_F(MpegPlayback, FrameCopiesAreTheSourcePictures) {
  const CinMovie movie = Open(ReadFile(PathOf(kToneMovie, ".mpg")));
  ASSERT_NE(movie, 0u);
  MpegMedia& medium = Medium(movie);
  EXPECT_EQ(MPEGMediaGetFrameSize(&medium, 0), 160 * 120 * 3);
  std::vector<std::uint8_t> buffer(160 * 120 * 3, 0x77);
  RECT rect{};
  // No segment is current before the first task: a black frame, no decoding.
  EXPECT_EQ(MPEGMediaGetFrame(&medium, 300, buffer.data(), &rect), 1);
  EXPECT_EQ(rect.right, 160);
  EXPECT_EQ(rect.bottom, 120);
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(buffer.size(), 0));
  PlayBetween(movie, 0, 0);
  for (std::uint32_t n : {0u, 12u, 49u}) {
    const auto time = static_cast<std::int32_t>(n * 600 / 25 + 6);
    ASSERT_EQ(MPEGMediaGetFrame(&medium, time, buffer.data(), &rect), 1);
    EXPECT_GT(Psnr(buffer, SourcePicture(kToneMovie, n)), 30.0) << "picture " << n;
  }
  EXPECT_EQ(MPEGMediaGetFrame(&medium, 2000, nullptr, &rect), 0);

  std::uint8_t image[86];
  std::uint8_t sound[36];
  ASSERT_EQ(MPEGMediaGetDescriptions(medium, image, sound), 0);
  CinImageDescription picture;
  std::memcpy(&picture, image, sizeof image);
  EXPECT_EQ(picture.codecType, CIN_FOUR_CC('m', 'p', 'e', 'g'));
  EXPECT_EQ(picture.width, 160);
  EXPECT_EQ(picture.depth, 24);
  EXPECT_STREQ(picture.name, "MPEG I");
  CinSoundInfo audio;
  std::memcpy(&audio, sound, sizeof sound);
  EXPECT_EQ(audio.sampleRate, 44100u << 16);
  EXPECT_EQ(audio.channels, 2);
  SampleRead read;
  EXPECT_EQ(medium.ReadSample(read), kCoreErrNoMemory);
}

// The library's own calls answer with the medium's pictures and
// descriptions, and say so when the movie has no MPEG medium to show.
TEST_F(MpegPlayback, TheLibrarysFrameCallsGiveTheSourcePictures) {
  const CinMovie movie = Open(ReadFile(PathOf(kToneMovie, ".mpg")));
  ASSERT_NE(movie, 0u);
  EXPECT_EQ(GetMPEGFrameSizeAtTime(movie, 0), 160 * 120 * 3);
  std::vector<std::uint8_t> buffer(160 * 120 * 3, 0x77);
  RECT rect{};
  PlayBetween(movie, 0, 0);
  for (std::uint32_t n : {3u, 30u}) {
    const auto time = static_cast<std::int32_t>(n * 600 / 25 + 6);
    ASSERT_EQ(GetMPEGFrameAtTime(movie, time, buffer.data(), &rect), 1) << "picture " << n;
    EXPECT_EQ(rect.right, 160);
    EXPECT_EQ(rect.bottom, 120);
    EXPECT_GT(Psnr(buffer, SourcePicture(kToneMovie, n)), 30.0) << "picture " << n;
  }
  EXPECT_EQ(GetMPEGFrameAtTime(movie, 600, nullptr, &rect), 0);
  std::uint8_t image[86];
  std::uint8_t sound[36];
  ASSERT_EQ(GetMPEGDescriptions(movie, image, sound), 0);
  CinImageDescription picture;
  std::memcpy(&picture, image, sizeof image);
  EXPECT_EQ(picture.codecType, CIN_FOUR_CC('m', 'p', 'e', 'g'));
  EXPECT_EQ(picture.height, 120);
  EXPECT_EQ(picture.depth, 24);
  EXPECT_EQ(GetMPEGDescriptions(movie, nullptr, sound), kCoreErrNoMemory);

  // A hidden MPEG track, and no movie at all.
  CinFindTrackArgs find{movie, 1, CIN_MEDIA_MPEG, CIN_TRACK_BY_TYPE};
  const auto track = static_cast<CinTrack>(Call(kCoreFindMovieTrackOfType, &find));
  ASSERT_NE(track, 0u);
  CinTrackEnabledArgs off{track, 0};
  ASSERT_EQ(Call(kCoreSetTrackEnabled, &off), 0);
  EXPECT_EQ(GetMPEGFrameSizeAtTime(movie, 0), -1);
  EXPECT_EQ(GetMPEGFrameAtTime(movie, 0, buffer.data(), &rect), 0);
  EXPECT_EQ(GetMPEGDescriptions(movie, image, sound), kCoreErrNoMpegMedia);
  EXPECT_EQ(GetMPEGFrameSizeAtTime(0, 0), -1);
  EXPECT_EQ(GetMPEGDescriptions(0, image, sound), kCoreErrBadMovie);
}

TEST_F(MpegPlayback, APictureAtATimeIsTheFrameShownThen) {
  // 90 pixels of three bytes: rows of 270 bytes, which a part must keep as
  // they are (padding them to 272 would skew every row after the first).
  const CinMovie movie = Open(ReadFile(PathOf(kNarrowMovie, ".mpg")));
  ASSERT_NE(movie, 0u);
  PlayBetween(movie, 0, 0);
  const std::int32_t time = 5 * 600 / 25 + 6;
  std::vector<std::uint8_t> frame(90 * 62 * 3);
  RECT rect{};
  ASSERT_EQ(MPEGMediaGetFrame(&Medium(movie), time, frame.data(), &rect), 1);
  EXPECT_GT(Psnr(frame, SourcePicture(kNarrowMovie, 5)), 30.0);

  const CinPicture picture = MakePictureAtTime(movie, time, 0);
  ASSERT_NE(picture, 0u);
  const PictureObject* object = FindPictureObject(picture);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->parts.size(), 1u);
  EXPECT_EQ(object->parts[0].header.rowBytes, 270);
  EXPECT_EQ(object->parts[0].header.destRect.right, 90);
  HGLOBAL dib = movielib::imaging::MakePartDIB(object->parts[0]);
  ASSERT_NE(dib, nullptr);
  const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(dib));
  int differing = 0;
  for (int y = 0; y < 62; ++y) {
    const std::uint8_t* row = bytes + 40 + std::size_t(61 - y) * 272;
    for (int x = 0; x < 90; ++x) {
      const std::uint8_t* source = frame.data() + 3 * (std::size_t(y) * 90 + x);
      if (row[3 * x + 2] != source[0] || row[3 * x + 1] != source[1] || row[3 * x] != source[2]) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
  GlobalUnlock(dib);
  GlobalFree(dib);
  DisposePictureBlock(picture);
}

TEST_F(MpegPlayback, AnMpegTrackSwitchesFromOneStreamToTheNext) {
  const auto first = ReadFile(PathOf(kToneMovie, ".mpg"));
  const auto second = ReadFile(PathOf(kSecondMovie, ".mpg"));
  moview::Movie file;
  moview::Track track;
  track.kind = "MPEG";
  track.width = 160 << 16;
  track.height = 120 << 16;
  track.samples.push_back({moview::Bytes(first.begin(), first.end()), 1200, true, 1});
  track.samples.push_back({moview::Bytes(second.begin(), second.end()), 1200, true, 1});
  file.tracks.push_back(track);
  const moview::Bytes bytes = moview::WriteMovieAtomFile(file);
  const CinMovie movie = Open(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_NE(movie, 0u);
  MpegMedia& medium = Medium(movie);
  ASSERT_EQ(medium.segments.size(), 3u);
  EXPECT_EQ(medium.segments[1].startTime, 1200);
  EXPECT_EQ(medium.frameTotal, 100u);

  platform::test_hooks::SetClock(kStartMs);
  SetMovieRate(movie, 0x10000);
  PlayBetween(movie, 0, 490);
  EXPECT_EQ(medium.currentSegment, 0);
  EXPECT_GT(ShownPsnr(kToneMovie, 12, 160, 120), 30.0);
  // Into the second stream: its picture 12, scaled to the track's rectangle.
  PlayBetween(movie, 525, 2490);
  EXPECT_EQ(medium.currentSegment, 1);
  EXPECT_GT(ShownPsnr(kSecondMovie, 12, 160, 120), 25.0);
  std::vector<std::uint8_t> buffer(96 * 64 * 3);
  RECT rect{};
  ASSERT_EQ(MPEGMediaGetFrame(&medium, 1200 + 300, buffer.data(), &rect), 1);
  EXPECT_EQ(rect.right, 96);
  EXPECT_GT(Psnr(buffer, SourcePicture(kSecondMovie, 12)), 30.0);
  // The sound went on with the second stream's tone.
  SetMovieRate(movie, 0);
}

TEST_F(MpegPlayback, AStreamTheDecoderCannotPlayIsRefused) {
  // A stream whose packets scan well but hold no picture that decodes: the
  // decoder does not take it, so the scan refuses it.
  const moview::Bytes filler = moview::WriteMpegSystemStream(moview::MpegStream{});
  WriteHost("c/app/filler.mpg", std::string(filler.begin(), filler.end()));
  BlockHandle file = 0;
  ASSERT_EQ(OpenDataHandlerForFile("C:\\app\\filler.mpg", &file), 0);
  CinMpegStreamRecord stream{};
  EXPECT_EQ(ScanMPEGStream(file, 0, static_cast<std::int64_t>(filler.size()), &stream), -2008);
  EXPECT_EQ(stream.decoder, 0u);
  CloseDataHandlerRecord(file);
  // A whole file that is such a stream is then tried as a movie-atom file,
  // which it is not either.
  std::int32_t error = 0;
  EXPECT_EQ(Open(std::vector<std::uint8_t>(filler.begin(), filler.end()), &error), 0u);
  EXPECT_EQ(error, -2048);
}

TEST_F(MpegPlayback, TheMovieStepsByItsPictures) {
  const CinMovie movie = Open(ReadFile(PathOf(kToneMovie, ".mpg")));
  ASSERT_NE(movie, 0u);
  // Fifty pictures over the stream's duration; the movie's only visual
  // medium steps by its own pictures.
  const std::int32_t length = Medium(movie).duration;
  const auto picture = [&](std::int32_t k) { return k * length / 50; };
  EXPECT_EQ(StepMovieSampleTimes(movie, 0, 3), picture(3));
  EXPECT_EQ(StepMovieSampleTimes(movie, picture(10) + 5, -2), picture(8));
  EXPECT_EQ(StepMovieSampleTimes(movie, picture(2), -5), 0);
  EXPECT_EQ(StepMovieSampleTimes(movie, picture(48), 5), length);
  EXPECT_EQ(StepMovieSampleTimes(movie, 333, 0), 333);
}

TEST_F(MpegPlayback, A352By240FrameIsItsSizeInBytes) {
  const CinMovie movie = Open(ReadFile(std::string(MPEG_TEST_MOVIE_DIR) + "/sif.mpg"));
  ASSERT_NE(movie, 0u);
  EXPECT_EQ(MPEGMediaGetFrameSize(&Medium(movie), 0), 253440);
}

// ---- The time line, on segment tables of its own ----------------------

// A medium of segments {start, frames, stream?} ending at `end`.
struct TimeLine {
  MpegMedia medium;
  CinMpegStreamRecord stream{};
  TimeLine(std::vector<std::pair<std::int32_t, std::uint32_t>> segments, std::int32_t end) {
    stream.duration = 600;
    stream.pictures = 10;
    for (auto [start, frames] : segments)
      medium.segments.push_back({start, frames, frames == 0 ? kSegmentEmpty : std::uint16_t{0}, 0,
                                 frames == 0 ? nullptr : &stream});
    medium.segments.push_back({end, 0, kSegmentFinal, 0, nullptr});
    medium.duration = end;
  }
};

TEST(MpegTimeLine, StepsPictureByPictureAcrossSegments) {
  // Ten pictures in 0..600, an empty stretch to 900, ten more to 1500.
  TimeLine line({{0, 10}, {600, 0}, {900, 10}}, 1500);
  struct Case {
    std::int32_t t, n, result;
  };
  const Case cases[] = {
      {0, 0, 0},       {0, 1, 60},      {0, 3, 180},     {130, 2, 240},   {540, 1, 900},  {540, 2, 960},
      {960, -1, 900},  {900, -1, 540},  {120, -2, 0},    {120, -5, 0},    {1440, 1, 1500}, {1440, 5, 1500},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MPEGMediaStepSamples(line.medium, c.t, c.n), c.result) << c.t << " by " << c.n;
  }
  EXPECT_EQ(MPEGMediaSampleTimeAt(line.medium, 130), 120);
  EXPECT_EQ(MPEGMediaSampleTimeAt(line.medium, 700), 600);  // the empty stretch's start
}

TEST(MpegTimeLine, EditsMapSegmentsOntoTheMoviesTime) {
  // Two streams of 1,200 units each; the movie shows an empty second, then
  // from the middle of the first stream into the second, at the same scale.
  TimeLine line({{0, 10}, {1200, 10}}, 2400);
  namespace mf = movielib::core::moviefile;
  const std::vector<mf::MpegTimeEdit> edits = {{600, -1, 0x10000}, {1200, 600, 0x10000}};
  ASSERT_EQ(mf::MapMpegEdits(line.medium.segments, edits, 600, 600, 2400), 0);
  const auto& s = line.medium.segments;
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0].flags, kSegmentEmpty);
  EXPECT_EQ(s[1].startTime, 600);
  EXPECT_EQ(s[1].streamOffset, 600);  // a second into the first stream
  EXPECT_EQ(s[2].startTime, 1200);
  EXPECT_EQ(s[2].streamOffset, 0);
  EXPECT_EQ(s[3].startTime, 1800);  // the rest of the movie shows nothing
  EXPECT_EQ(s[3].flags, kSegmentEmpty);
  EXPECT_EQ(s[4].startTime, 2400);
  EXPECT_EQ(s[4].flags, kSegmentFinal);

  // One edit over the whole movie from media time 0: times only scale.
  TimeLine scaled({{0, 10}, {300, 10}}, 600);
  ASSERT_EQ(mf::MapMpegEdits(scaled.medium.segments, {{1200, 0, 0x10000}}, 300, 600, 1200), 0);
  EXPECT_EQ(scaled.medium.segments[1].startTime, 600);
  EXPECT_EQ(scaled.medium.segments[2].startTime, 1200);
}

}  // namespace
}  // namespace cincore::test_support
