// Streams decoded by us and by libmpg123 as a reference: Layer II streams
// from another encoder and composed Layer I joint-stereo frames. Both
// decoders compute the same filterbank in floating point, so after rounding
// the samples may differ by one step at most.
#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/mpeg/mpeg_test_support.h"

#ifdef MPEG_AUDIO_REFERENCE
#include <mpg123.h>
#endif

namespace vorlak::sound::mpeg {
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
};

const Fixture kFixtures[] = {
    {"l2_44k_stereo_192.mp2", 2, false}, {"l2_44k_joint_128.mp2", 2, false},  {"l2_44k_crc_192.mp2", 2, true},
    {"l2_48k_mono_48.mp2", 1, false},    {"l2_32k_stereo_64.mp2", 2, false},  {"l2_22k_stereo_64.mp2", 2, false},
    {"l2_16k_mono_32_crc.mp2", 1, true}, {"l2_24k_joint_48.mp2", 2, false},
};

TEST(MpegLayerTwo, MatchesTheReferenceDecoderWithinRounding) {
#ifndef MPEG_AUDIO_REFERENCE
  GTEST_SKIP() << "no reference decoder in this build";
#else
  for (const Fixture& fixture : kFixtures) {
    const std::vector<std::uint8_t> stream = ReadFixture(fixture.name);
    ASSERT_FALSE(stream.empty()) << fixture.name;
    const Decoded ours = DecodeStream(stream, fixture.channels == 1 ? kRouteToMono : kRouteToStereo);
    const std::vector<std::int16_t> reference = ReferenceDecode(stream);
    ASSERT_EQ(ours.pcm.size(), reference.size()) << fixture.name;
    for (std::uint32_t size : ours.frameSizes) EXPECT_EQ(size, 1152u) << fixture.name;
    int largest = 0;
    double energy = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
      largest = std::max(largest, std::abs(ours.pcm[i] - reference[i]));
      energy += double(ours.pcm[i]) * ours.pcm[i];
    }
    EXPECT_LE(largest, 1) << fixture.name;
    EXPECT_GT(energy / double(reference.size()), 1.0e6) << fixture.name << " decodes to near silence";
    for (std::size_t i = 0; i + 1 < ours.answers.size(); ++i) EXPECT_EQ(ours.answers[i], kMpegOk) << fixture.name;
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
}  // namespace vorlak::sound::mpeg
