// Streams decoded by us and by libmpg123 as a reference: Layer II streams
// from another encoder and composed Layer I joint-stereo frames. Both
// decoders compute the same filterbank in floating point, so after rounding
// the samples may differ by one step at most.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/mpeg/mpeg_test_support.h"
#include "mpeg_audio_writer.h"

#ifdef MPEG_AUDIO_REFERENCE
#include <mpg123.h>
#endif

namespace vorlak::audio::mpeg {
namespace {

using test_support::DecodeStream;
using test_support::Decoded;
using test_support::ReadFixture;

#ifdef MPEG_AUDIO_REFERENCE
// libmpg123's 16-bit decoding of a whole stream, in the stream's channels.
std::vector<std::int16_t> ReferenceDecode(const std::vector<std::uint8_t>& stream) {
  std::vector<std::int16_t> pcm;
  mpg123_init();
  int error = 0;
  mpg123_handle* handle = mpg123_new(nullptr, &error);
  if (handle == nullptr) return pcm;
  mpg123_open_feed(handle);
  mpg123_feed(handle, stream.data(), stream.size());
  std::vector<unsigned char> block(32768);
  for (;;) {
    std::size_t done = 0;
    const int answer = mpg123_read(handle, block.data(), block.size(), &done);
    const auto* samples = reinterpret_cast<const std::int16_t*>(block.data());
    pcm.insert(pcm.end(), samples, samples + done / 2);
    if (answer == MPG123_NEW_FORMAT) continue;
    if (answer != MPG123_OK) break;
  }
  mpg123_delete(handle);
  return pcm;
}
#endif

struct Fixture {
  const char* name;
  int channels;
  bool crc;
  bool freeFormat = false;
};

const Fixture kFixtures[] = {
    {"l2_44k_stereo_192.mp2", 2, false},
    {"l2_44k_joint_128.mp2", 2, false},
    {"l2_44k_crc_192.mp2", 2, true},
    {"l2_48k_mono_48.mp2", 1, false},
    {"l2_32k_stereo_64.mp2", 2, false},
    {"l2_22k_stereo_64.mp2", 2, false},
    {"l2_16k_mono_32_crc.mp2", 1, true},
    {"l2_24k_joint_48.mp2", 2, false},
    // Free format: bitrates the header cannot name, found from the frames.
    {"l2_48k_free_joint_200.mp2", 2, false, true},
    {"l2_24k_free_mono_40.mp2", 1, false, true},
};

TEST(MpegLayerTwo, MatchesTheReferenceDecoderWithinRounding) {
#ifndef MPEG_AUDIO_REFERENCE
  GTEST_SKIP() << "no reference decoder in this build";
#else
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.name);
    const std::vector<std::uint8_t> stream = ReadFixture(fixture.name);
    ASSERT_FALSE(stream.empty());
    const Decoded ours = DecodeStream(stream, fixture.channels == 1 ? kRouteToMono : kRouteToStereo);
    const std::vector<std::int16_t> reference = ReferenceDecode(stream);
    for (std::uint32_t size : ours.frameSizes) EXPECT_EQ(size, 1152u);
    // The reference finds a free-format stream's frame length by reading
    // ahead and may drop the first frame meanwhile; it then starts its
    // filterbank a frame later, so its first frame is not compared.
    const std::size_t frameSamples = 1152u * static_cast<std::size_t>(fixture.channels);
    ASSERT_GE(ours.pcm.size(), reference.size());
    const std::size_t dropped = ours.pcm.size() - reference.size();
    std::size_t from = 0;
    if (fixture.freeFormat && dropped != 0) {
      ASSERT_EQ(dropped, frameSamples);
      from = frameSamples;
    } else {
      ASSERT_EQ(dropped, 0u);
    }
    int largest = 0;
    double energy = 0;
    for (std::size_t i = from; i < reference.size(); ++i) {
      largest = std::max(largest, std::abs(ours.pcm[i + dropped] - reference[i]));
      energy += double(reference[i]) * reference[i];
    }
    EXPECT_LE(largest, 1);
    EXPECT_GT(energy / double(reference.size()), 1.0e6) << "decodes to near silence";
    for (std::size_t i = 0; i + 1 < ours.answers.size(); ++i) EXPECT_EQ(ours.answers[i], kMpegOk);
  }
#endif
}

// Layer I joint stereo, which our writer does not make: frames composed
// bit by bit, every subband at 4 bits, the 28 above the bound of 4 shared
// by both channels, each channel with its own scale factors.
std::vector<std::uint8_t> JointLayerOneFrames(int count) {
  std::vector<std::uint8_t> stream;
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 16;
  };
  for (int f = 0; f < count; ++f) {
    std::vector<std::uint8_t> frame(416, 0);  // 384 kbit/s at 44.1 kHz
    std::size_t bit = 0;
    const auto put = [&](std::uint32_t value, int width) {
      for (int b = width - 1; b >= 0; --b, ++bit)
        if ((value >> b) & 1u) frame[bit >> 3] |= static_cast<std::uint8_t>(0x80u >> (bit & 7));
    };
    put(0xFFF, 12), put(1, 1), put(3, 2), put(1, 1);        // MPEG-1 Layer I, no check word
    put(12, 4), put(0, 2), put(0, 1), put(0, 1);            // 384 kbit/s, 44.1 kHz
    put(1, 2), put(0, 2), put(0, 4);                        // joint stereo, bound 4
    for (int sb = 0; sb < 32; ++sb)
      for (int ch = 0; ch < (sb < 4 ? 2 : 1); ++ch) put(3, 4);
    for (int sb = 0; sb < 32; ++sb)
      for (int ch = 0; ch < 2; ++ch) put(20 + next() % 20, 6);
    for (int slot = 0; slot < 12; ++slot)
      for (int sb = 0; sb < 32; ++sb)
        for (int ch = 0; ch < (sb < 4 ? 2 : 1); ++ch) put(next() % 15, 4);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  return stream;
}

TEST(MpegLayerOne, JointStereoMatchesTheReferenceDecoder) {
#ifndef MPEG_AUDIO_REFERENCE
  GTEST_SKIP() << "no reference decoder in this build";
#else
  const std::vector<std::uint8_t> stream = JointLayerOneFrames(6);
  const Decoded ours = DecodeStream(stream);
  const std::vector<std::int16_t> reference = ReferenceDecode(stream);
  ASSERT_EQ(ours.pcm.size(), reference.size());
  ASSERT_EQ(ours.frameSizes.size(), 6u);
  bool channelsDiffer = false;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    ASSERT_LE(std::abs(ours.pcm[i] - reference[i]), 1) << i;
    channelsDiffer = channelsDiffer || (i % 2 == 0 && ours.pcm[i] != ours.pcm[i + 1]);
  }
  EXPECT_TRUE(channelsDiffer);
#endif
}

// The encoder writes the same frames with the bitrate named or not: both
// decode to the same samples.
TEST(MpegLayerTwo, FreeFormatDecodesAsTheSameFramesWithTheirBitrateNamed) {
  const std::vector<std::uint8_t> named = ReadFixture("l2_44k_mono_192.mp2");
  const std::vector<std::uint8_t> free = ReadFixture("l2_44k_free_mono_192.mp2");
  ASSERT_FALSE(named.empty());
  ASSERT_EQ(free.size(), named.size());
  ASSERT_TRUE(ParseFrameHeader(free.data()).has_value() && ParseFrameHeader(free.data())->FreeFormat());
  const Decoded expected = DecodeStream(named, kRouteToMono);
  const Decoded decoded = DecodeStream(free, kRouteToMono);
  EXPECT_GT(expected.frameSizes.size(), 30u);
  EXPECT_EQ(decoded.frameSizes, expected.frameSizes);
  EXPECT_EQ(decoded.pcm, expected.pcm);
}

// Free-format streams against the tone they were encoded from (the
// reference decoder misreads some of them): every frame decodes, and the
// first channel follows the input, behind by the filterbanks' delay.
TEST(MpegLayerTwo, FreeFormatStreamsDecodeCloseToTheirInput) {
  const struct {
    const char* name;
    int channels;
  } streams[] = {{"l2_44k_free_stereo_300", 2}, {"l2_48k_free_joint_200", 2}, {"l2_24k_free_mono_40", 1}};
  for (const auto& stream : streams) {
    SCOPED_TRACE(stream.name);
    const std::vector<std::uint8_t> bytes = ReadFixture(std::string(stream.name) + ".mp2");
    const std::vector<std::uint8_t> raw = ReadFixture(std::string(stream.name) + ".raw");
    ASSERT_FALSE(bytes.empty());
    std::vector<std::int16_t> input(raw.size() / 2);
    std::memcpy(input.data(), raw.data(), input.size() * 2);
    const Decoded decoded = DecodeStream(bytes, stream.channels == 1 ? kRouteToMono : kRouteToStereo);
    const std::size_t channels = static_cast<std::size_t>(stream.channels);
    EXPECT_EQ(decoded.frameSizes.size(), (input.size() / channels + 1151) / 1152);
    for (std::size_t i = 0; i + 1 < decoded.answers.size(); ++i) EXPECT_EQ(decoded.answers[i], kMpegOk) << i;
    double signal = 0, error = 0;
    for (std::size_t i = 0; (i + mpa::kLayerOneDelay) * channels < decoded.pcm.size() && i * channels < input.size();
         ++i) {
      const double in = input[i * channels];
      const double out = decoded.pcm[(i + mpa::kLayerOneDelay) * channels];
      signal += in * in;
      error += (in - out) * (in - out);
    }
    EXPECT_GT(10 * std::log10(signal / std::max(error, 1e-9)), 30.0);
  }
}

TEST(MpegLayerTwo, CheckWordMismatchIsReportedPerFrame) {
  for (const Fixture& fixture : kFixtures) {
    if (!fixture.crc) continue;
    std::vector<std::uint8_t> stream = ReadFixture(fixture.name);
    ASSERT_GT(stream.size(), 1000u) << fixture.name;
    const std::optional<FrameHeader> header = ParseFrameHeader(stream.data());
    ASSERT_TRUE(header.has_value() && header->hasCrc);
    // The first allocation byte of the second frame.
    stream[static_cast<std::size_t>(header->frameBytes) + 6] ^= 0x80;
    const Decoded decoded = DecodeStream(stream, fixture.channels == 1 ? kRouteToMono : kRouteToStereo);
    ASSERT_GE(decoded.answers.size(), 3u);
    EXPECT_EQ(decoded.answers[0], kMpegOk) << fixture.name;
    EXPECT_EQ(decoded.answers[1], kMpegErrCrc) << fixture.name;
    EXPECT_EQ(decoded.answers[2], kMpegOk) << fixture.name;
  }
}

}  // namespace
}  // namespace vorlak::audio::mpeg
