// The decoder component's stream intake on the build-time test movies:
// the demultiplexer hands back exactly the encoder's elementary streams,
// the pictures decode to the source pictures (PSNR over 30 dB), the sound
// to the tone (within 2%), and damaged or cut streams decode what is left
// without crashing or hanging.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "elementary_stream_test_support.h"
#include "kept_picture.h"
#include "mpeg_test_movies.h"
#include "picture_decoder.h"
#include "picture_pixels.h"
#include "sound_decoder.h"
#include "system_demux.h"

namespace mpeg_component {
namespace {

using namespace mpeg_test_movies;
using test_support::MemoryReader;
using test_support::Payloads;

// The pictures of a stream, in display order, as 24-bit RGB.
std::vector<std::vector<std::uint8_t>> DecodePictures(const std::vector<std::uint8_t>& stream) {
  SystemDemux demux(MemoryReader(stream), static_cast<std::uint32_t>(stream.size()), PacketKind::kVideo);
  PictureDecoder decoder;
  std::vector<std::vector<std::uint8_t>> pictures;
  const auto sink = [&](const PicturePlanes& planes) {
    std::vector<std::uint8_t> pixels;  // B, G, R, 0
    PlanesToPixels(planes, ScreenFormat{}, &pixels);
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < pixels.size(); i += 4) rgb.insert(rgb.end(), {pixels[i + 2], pixels[i + 1], pixels[i]});
    pictures.push_back(std::move(rgb));
  };
  while (auto payload = demux.Next()) decoder.Feed(payload->bytes.data(), payload->bytes.size(), sink);
  decoder.Finish(sink);
  return pictures;
}

std::vector<std::int16_t> DecodeSound(const std::vector<std::uint8_t>& stream) {
  SystemDemux demux(MemoryReader(stream), static_cast<std::uint32_t>(stream.size()), PacketKind::kAudio);
  SoundDecoder decoder(44100);
  std::vector<std::int16_t> samples;
  while (auto payload = demux.Next()) decoder.Feed(payload->bytes.data(), payload->bytes.size(), &samples);
  return samples;
}

TEST(MpegDecoding, TheSystemStreamCarriesTheEncodersStreamsWhole) {
  const auto stream = ReadFile(PathOf(kToneMovie, ".mpg"));
  ASSERT_FALSE(stream.empty());
  EXPECT_EQ(Payloads(stream, PacketKind::kVideo), ReadFile(PathOf(kToneMovie, ".m1v")));
  EXPECT_EQ(Payloads(stream, PacketKind::kAudio), ReadFile(PathOf(kToneMovie, ".mp2")));
}

TEST(MpegDecoding, PicturesAndToneDecodeWithinTheCodecsError) {
  const auto stream = ReadFile(PathOf(kToneMovie, ".mpg"));
  const auto pictures = DecodePictures(stream);
  ASSERT_EQ(pictures.size(), kToneMovie.pictures);
  for (std::uint32_t n : {0u, 1u, 12u, 37u, kToneMovie.pictures - 1}) {
    EXPECT_GT(Psnr(pictures[n], SourcePicture(kToneMovie, n)), 30.0) << "picture " << n;
  }
  // A picture is not taken for its neighbour.
  EXPECT_LT(Psnr(pictures[12], SourcePicture(kToneMovie, 13)), 25.0);

  const auto sound = DecodeSound(stream);
  ASSERT_GE(sound.size(), 2u * 44100);
  EXPECT_NEAR(ToneFrequency(sound, 44100), kToneMovie.toneHz, kToneMovie.toneHz * 0.02);
}

TEST(MpegDecoding, DamagedAndCutStreamsDecodeWhatIsLeft) {
  const auto whole = ReadFile(PathOf(kToneMovie, ".mpg"));
  ASSERT_FALSE(whole.empty());
  // Garbage over a stretch in the middle: the pictures after it still come.
  auto damaged = whole;
  for (std::size_t i = damaged.size() / 3; i < damaged.size() / 3 + 3000; ++i) damaged[i] = static_cast<std::uint8_t>(i * 37);
  const auto pictures = DecodePictures(damaged);
  EXPECT_GT(pictures.size(), kToneMovie.pictures / 2);
  EXPECT_GT(Psnr(pictures.back(), SourcePicture(kToneMovie, kToneMovie.pictures - 1)), 30.0);
  EXPECT_FALSE(DecodeSound(damaged).empty());
  // Cut in the middle of a picture: the pictures before the cut.
  const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
  const auto before = DecodePictures(cut);
  EXPECT_GT(before.size(), 5u);
  EXPECT_LT(before.size(), std::size_t{kToneMovie.pictures});
  // Bytes that are no stream at all.
  const std::vector<std::uint8_t> noise(5000, 0x01);
  EXPECT_TRUE(DecodePictures(noise).empty());
  EXPECT_TRUE(DecodeSound(noise).empty());
}

// A new sequence header of another size, cut off before its first picture:
// the last picture of the first sequence still comes out, at its own size
// and read (kept and converted) from its own planes.
TEST(MpegDecoding, APictureShownAfterANewSequenceHeaderKeepsItsOwnSize) {
  std::vector<std::uint8_t> stream = ReadFile(PathOf(kSecondMovie, ".m1v"));
  const std::vector<std::uint8_t> other = ReadFile(PathOf(kToneMovie, ".m1v"));
  ASSERT_FALSE(stream.empty());
  static const std::uint8_t kPictureStart[] = {0, 0, 1, 0};
  const auto firstPicture = std::search(other.begin(), other.end(), std::begin(kPictureStart), std::end(kPictureStart));
  ASSERT_NE(firstPicture, other.end());
  stream.insert(stream.end(), other.begin(), firstPicture);  // its sequence and group headers
  PictureDecoder decoder;
  std::uint32_t pictures = 0;
  const auto sink = [&](const PicturePlanes& planes) {
    ++pictures;
    EXPECT_EQ(planes.width, kSecondMovie.width);
    EXPECT_EQ(planes.height, kSecondMovie.height);
    KeptPicture kept;
    kept.CopyFrom(planes);
    std::vector<std::uint8_t> pixels;
    PlanesToPixels(planes, ScreenFormat{16, 0x7C00, 0x03E0, 0x001F}, &pixels);
  };
  decoder.Feed(stream.data(), stream.size(), sink);
  decoder.Finish(sink);
  EXPECT_EQ(pictures, kSecondMovie.pictures);
}

}  // namespace
}  // namespace mpeg_component
