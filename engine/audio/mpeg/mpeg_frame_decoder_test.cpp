#include "audio/mpeg/mpeg_frame_decoder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/mpeg/mpeg_tables.h"
#include "audio/mpeg/mpeg_test_support.h"
#include "mpeg_audio_writer.h"

namespace vorlak::audio::mpeg {
namespace {

using test_support::DecodeStream;
using test_support::Decoded;
using test_support::FrameOffsets;
using test_support::Tone;

std::vector<std::uint8_t> LayerOne(std::uint32_t rate, int channels, unsigned kbps, bool crc = false,
                                   std::size_t frames = 4000) {
  return mpa::EncodeLayerOne(Tone(rate, channels, frames), {rate, channels, kbps, crc});
}

// Signal to error ratio (dB) of decoded against the input, the decoded
// stream trailing by the filterbanks' delay, over the first channel.
double SignalToError(const std::vector<std::int16_t>& input, const std::vector<std::int16_t>& decoded, int channels) {
  double signal = 0, error = 0;
  const std::size_t frames = input.size() / static_cast<std::size_t>(channels);
  for (std::size_t i = 0; i + mpa::kLayerOneDelay < frames; ++i) {
    const double in = input[i * static_cast<std::size_t>(channels)];
    const double out = decoded[(i + mpa::kLayerOneDelay) * static_cast<std::size_t>(channels)];
    signal += in * in;
    error += (in - out) * (in - out);
  }
  return 10 * std::log10(signal / std::max(error, 1e-9));
}

TEST(MpegFrameDecoder, LayerOneRoundTripsWithinQuantisationError) {
  const struct {
    std::uint32_t rate;
    int channels;
    unsigned kbps;
    double minimumDb;
  } cases[] = {
      {44100, 2, 384, 40}, {48000, 1, 192, 40}, {32000, 2, 128, 20},
      {22050, 2, 256, 40},  // the lower sample rates
      {16000, 1, 64, 30},
  };
  for (const auto& c : cases) {
    const std::vector<std::int16_t> input = Tone(c.rate, c.channels, 4000);
    const std::vector<std::uint8_t> stream = mpa::EncodeLayerOne(input, {c.rate, c.channels, c.kbps, false});
    ASSERT_FALSE(stream.empty());
    const Decoded decoded = DecodeStream(stream, c.channels == 1 ? kRouteToMono : kRouteToStereo);
    ASSERT_EQ(decoded.frameSizes.size(), (4000 + 383) / 384u) << c.rate;
    EXPECT_EQ(decoded.frameSizes[0], 384u);
    EXPECT_EQ(decoded.answers.back(), kMpegErrNoFrame);
    EXPECT_TRUE(decoded.ended);
    EXPECT_GE(SignalToError(input, decoded.pcm, c.channels), c.minimumDb) << c.rate << " " << c.kbps;
  }
}

TEST(MpegFrameDecoder, CheckWordCoversSideInformationOnly) {
  const std::vector<std::uint8_t> clean = LayerOne(44100, 2, 384, true);
  const std::vector<std::size_t> frames = FrameOffsets(clean);
  ASSERT_GE(frames.size(), 5u);
  const Decoded intact = DecodeStream(clean);
  for (std::size_t i = 0; i + 1 < intact.answers.size(); ++i) EXPECT_EQ(intact.answers[i], kMpegOk);

  // A flipped allocation bit in the third frame: that frame fails its check
  // and plays as silence; its length stays, the frames after it decode.
  std::vector<std::uint8_t> damaged = clean;
  damaged[frames[2] + 7] ^= 0x10;
  const Decoded decoded = DecodeStream(damaged);
  ASSERT_EQ(decoded.frameSizes.size(), frames.size());
  EXPECT_EQ(decoded.answers[1], kMpegOk);
  EXPECT_EQ(decoded.answers[2], kMpegErrCrc);
  EXPECT_EQ(decoded.answers[3], kMpegOk);
  // Only the filter's fading memory of the frame before is heard.
  const auto lastSlotEnergy = [](const Decoded& d) {
    double energy = 0;
    for (std::size_t i = 3 * 384 - 32; i < 3 * 384; ++i) energy += double(d.pcm[2 * i]) * d.pcm[2 * i];
    return energy;
  };
  EXPECT_LT(lastSlotEnergy(decoded), 0.01 * lastSlotEnergy(intact));

  // The samples themselves are not covered.
  std::vector<std::uint8_t> samplesHit = clean;
  samplesHit[frames[3] - 20] ^= 0x01;
  const Decoded sampleDamage = DecodeStream(samplesHit);
  for (std::size_t i = 0; i + 1 < sampleDamage.answers.size(); ++i) EXPECT_EQ(sampleDamage.answers[i], kMpegOk);
}

TEST(MpegFrameDecoder, HeadersAreConfirmedByTheNextTwo) {
  const std::vector<std::uint8_t> clean = LayerOne(44100, 2, 384);
  const Decoded reference = DecodeStream(clean);

  // A header-like pattern in leading junk whose frame length leads nowhere
  // is passed over; decoding starts at the real stream.
  std::vector<std::uint8_t> stream(300, 0x11);
  stream[10] = 0xFF;
  stream[11] = 0xFF;  // MPEG-1 Layer I, no check word
  stream[12] = 0xC0;  // 384 kbit/s, 44.1 kHz
  stream[13] = 0x00;
  stream.insert(stream.end(), clean.begin(), clean.end());
  const Decoded decoded = DecodeStream(stream);
  EXPECT_EQ(decoded.pcm, reference.pcm);

  // A stream of a single frame is accepted on what there is.
  const std::vector<std::size_t> frames = FrameOffsets(clean);
  const std::vector<std::uint8_t> single(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(frames[1]));
  const Decoded one = DecodeStream(single);
  ASSERT_EQ(one.frameSizes.size(), 1u);
  EXPECT_TRUE(one.ended);
}

TEST(MpegFrameDecoder, SearchesOnlyTheWindow) {
  const std::vector<std::uint8_t> clean = LayerOne(44100, 2, 384);
  const Decoded reference = DecodeStream(clean);
  const struct {
    std::size_t junk;
    bool found;
  } cases[] = {{1, true}, {20000, true}, {kSearchWindow - 1, true}, {kSearchWindow, false}, {30000, false}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> stream(c.junk, 0x00);
    stream.insert(stream.end(), clean.begin(), clean.end());
    std::unique_ptr<FrameDecoder> decoder =
        FrameDecoder::Make(FrameDecoderConfig{}, test_support::MemoryStream{&stream});
    std::vector<std::int16_t> out(kMaxFrameSamples * 2);
    std::uint32_t frames = 0;
    const int answer = decoder->DecodeFrame(out.data(), &frames);
    if (c.found) {
      EXPECT_EQ(answer, kMpegOk) << c.junk;
      EXPECT_TRUE(std::equal(out.begin(), out.begin() + 768, reference.pcm.begin())) << c.junk;
    } else {
      EXPECT_EQ(answer, kMpegErrNoFrame) << c.junk;
      EXPECT_EQ(frames, 0u);
      EXPECT_FALSE(decoder->Ended()) << "the stream lies beyond the window";
    }
  }
}

// Whatever the writer writes, the decoder plays: every Layer I bitrate of
// every sample rate, mono and stereo, is refused by the writer or decoded
// in full.
TEST(MpegFrameDecoder, EveryStreamTheWriterWritesDecodes) {
  for (int version = 0; version < 2; ++version)
    for (int rateIndex = 0; rateIndex < 3; ++rateIndex)
      for (int channels = 1; channels <= 2; ++channels)
        for (int bitrateIndex = 1; bitrateIndex < 15; ++bitrateIndex) {
          const std::uint32_t rate = kSampleRates[version][rateIndex];
          const unsigned kbps = kBitrateKbps[version][0][bitrateIndex];
          SCOPED_TRACE(::testing::Message() << rate << " Hz, " << channels << " channels, " << kbps << " kbit/s");
          const std::vector<std::uint8_t> stream = LayerOne(rate, channels, kbps, false, 768);
          if (stream.empty()) continue;
          const Decoded decoded = DecodeStream(stream, channels == 1 ? kRouteToMono : kRouteToStereo);
          EXPECT_EQ(decoded.frameSizes.size(), 2u);
        }
  // The one combination a decoder must refuse is not written at all.
  EXPECT_TRUE(LayerOne(44100, 2, 32).empty());
  EXPECT_FALSE(LayerOne(32000, 2, 32).empty());
  EXPECT_FALSE(LayerOne(44100, 1, 32).empty());
}

TEST(MpegFrameDecoder, RefusedStreamsYieldNoSamples) {
  std::vector<std::uint8_t> layerThree = LayerOne(44100, 2, 384);
  for (const std::size_t at : FrameOffsets(layerThree)) layerThree[at + 1] = (layerThree[at + 1] & ~0x06) | 0x02;
  const Decoded three = DecodeStream(layerThree);
  EXPECT_TRUE(three.pcm.empty());
  EXPECT_EQ(three.answers.back(), kMpegErrNoFrame);
}

// Free format: the frames name no bitrate, and their length is found from
// the next header of the stream. Layer I frames of 416 bytes, 420 with the
// padding slot, decode as they do with their bitrate named; so does a
// stream cut short inside its last frame, or made of one frame.
TEST(MpegFrameDecoder, FreeFormatFramesDecodeAsWithTheirBitrateNamed) {
  const std::vector<std::uint8_t> named = LayerOne(44100, 2, 384);
  std::vector<std::uint8_t> free = named;
  const std::vector<std::size_t> frames = FrameOffsets(named);
  for (const std::size_t at : frames) free[at + 2] &= 0x0F;
  ASSERT_NE(named[frames[1] + 2] & 0x02, named[frames[2] + 2] & 0x02) << "no padding to follow";
  struct Case {
    const char* what;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"whole stream", named.size()},
      {"cut inside the last frame", named.size() - 100},
      {"one frame", frames[1]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> namedPart(named.begin(), named.begin() + static_cast<std::ptrdiff_t>(c.bytes));
    const std::vector<std::uint8_t> freePart(free.begin(), free.begin() + static_cast<std::ptrdiff_t>(c.bytes));
    const Decoded expected = DecodeStream(namedPart);
    const Decoded decoded = DecodeStream(freePart);
    ASSERT_FALSE(expected.pcm.empty());
    EXPECT_EQ(decoded.frameSizes, expected.frameSizes);
    EXPECT_EQ(decoded.pcm, expected.pcm);
    EXPECT_TRUE(decoded.ended);
  }
}

TEST(MpegFrameDecoder, FindsTheStreamAgainAfterDamage) {
  const std::vector<std::uint8_t> clean = LayerOne(44100, 2, 384);
  const std::vector<std::size_t> frames = FrameOffsets(clean);
  std::vector<std::uint8_t> stream(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(frames[3]));
  stream.insert(stream.end(), 100, 0x55);
  stream.insert(stream.end(), clean.begin() + static_cast<std::ptrdiff_t>(frames[3]), clean.end());
  const Decoded decoded = DecodeStream(stream);
  EXPECT_EQ(decoded.frameSizes.size(), frames.size());

  // The last frame cut short still plays, its missing bytes as zeros.
  const std::vector<std::uint8_t> cut(clean.begin(), clean.end() - 100);
  EXPECT_EQ(DecodeStream(cut).frameSizes.size(), frames.size());
}

TEST(MpegFrameDecoder, RefusesConfigurationsOutOfRange) {
  const std::vector<std::uint8_t> empty;
  const auto make = [&](FrameDecoderConfig config) {
    return FrameDecoder::Make(config, test_support::MemoryStream{&empty}) != nullptr;
  };
  EXPECT_TRUE(make({}));
  EXPECT_FALSE(make({2, 0, 0, 0, kRouteToStereo, 0, 1, 0}));
  EXPECT_FALSE(make({1, 4, 0, 0, kRouteToStereo, 0, 1, 0}));
  EXPECT_FALSE(make({1, 0, 2, 0, kRouteToStereo, 0, 1, 0}));
  EXPECT_FALSE(make({1, 0, 0, 4, kRouteToStereo, 0, 1, 0}));
  EXPECT_FALSE(make({1, 0, 0, 0, kRouteToStereo, 3, 1, 0}));
  EXPECT_FALSE(make({1, 0, 0, 0, kRouteToStereo, 0, 1, 2}));
  EXPECT_FALSE(make({1, 0, 0, 0, 0x8D, 0, 1, 0}));
}

}  // namespace
}  // namespace vorlak::audio::mpeg
