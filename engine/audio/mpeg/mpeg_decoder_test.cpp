#include "audio/mpeg/mpeg_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "audio/mpeg/mpeg_test_support.h"
#include "mpeg_audio_writer.h"

namespace {

using vorlak::audio::mpeg::test_support::DecodeStream;
using vorlak::audio::mpeg::test_support::Tone;

// A wave object's side of the decoder: encoded bytes in memory, with reads
// that can be made to fail.
class MemoryOwner final : public waveXDecOwner {
 public:
  explicit MemoryOwner(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  AudioErr ReadSource(void* destination, std::uint32_t count, std::uint32_t offset) override {
    // The sum is taken in 64 bits, so a large offset cannot wrap round and pass the size check.
    // Any read past the end, or any read while failReads is set, answers kSoundErrNotContainer.
    if (failReads || std::uint64_t{offset} + count > bytes_.size()) return kSoundErrNotContainer;
    std::memcpy(destination, bytes_.data() + offset, count);
    return 0;
  }
  const vorlak::audio::container::SoundChunk* ClaimChunk(std::uint32_t, bool) override { return nullptr; }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes_.size()); }
  bool failReads = false;

 private:
  std::vector<std::uint8_t> bytes_;
};

std::vector<std::uint8_t> LayerOneStream(int channels, std::size_t frames = 8000, bool crc = true) {
  return mpa::EncodeLayerOne(Tone(44100, channels, frames), {44100, channels, 384, crc});
}

struct Opened {
  std::unique_ptr<MemoryOwner> owner;
  std::unique_ptr<waveXDec> decoder;
  AudioErr answer = 0;
};

Opened Open(std::vector<std::uint8_t> bytes, std::uint16_t bits = 16, std::uint16_t channels = 2) {
  Opened opened;
  opened.owner = std::make_unique<MemoryOwner>(std::move(bytes));
  opened.decoder.reset(mpegXDec::Create(opened.owner.get()));
  // These start at 99 so the later checks prove that Open wrote both values.
  std::uint16_t stateSize = 99, nativeOrder = 99;
  opened.answer = opened.decoder->Open(MakeWaveOutputFormat(44100, bits, channels), opened.owner->Size(), &stateSize,
                                       &nativeOrder);
  if (opened.answer == 0) {
    EXPECT_EQ(stateSize, 0);
    EXPECT_EQ(nativeOrder, 1);
  }
  return opened;
}

template <typename Sample>
std::vector<Sample> DecodeRange(waveXDec& decoder, std::uint32_t start, std::uint32_t frames, int channels,
                                AudioErr expected = 0) {
  // The size is computed in size_t, so frames times channels cannot overflow 32 bits.
  std::vector<Sample> out(std::size_t{frames} * static_cast<std::size_t>(channels));
  EXPECT_EQ(decoder.Decode(out.data(), frames, start, nullptr), expected);
  return out;
}

TEST(MpegDecoder, OpenRefusesFormatsAndUndecodableStreams) {
  const std::vector<std::uint8_t> good = LayerOneStream(2, 2000);
  std::vector<std::uint8_t> shortJunk(20000, 0);
  shortJunk.insert(shortJunk.end(), good.begin(), good.end());
  std::vector<std::uint8_t> longJunk(24000, 0);
  longJunk.insert(longJunk.end(), good.begin(), good.end());
  std::vector<std::uint8_t> badCheck = good;
  // The check word is on, so the header and check word take bytes 0 to 5 and byte 7 falls in the
  // allocation that the check covers.
  badCheck[7] ^= 0x01;  // the first frame's allocation
  std::vector<std::uint8_t> layerThree = good;
  for (const std::size_t at : vorlak::audio::mpeg::test_support::FrameOffsets(good))
    layerThree[at + 1] = static_cast<std::uint8_t>((layerThree[at + 1] & ~0x06) | 0x02);
  // Free format without check words (the bitrate index is checked too).
  std::vector<std::uint8_t> freeFormat = LayerOneStream(2, 2000, false);
  // Clearing the upper four bits of the third header byte zeroes the bitrate index, which marks
  // the frame as free format.
  for (const std::size_t at : vorlak::audio::mpeg::test_support::FrameOffsets(freeFormat)) freeFormat[at + 2] &= 0x0F;
  // The search window is 23040 bytes: 20000 bytes of junk leave the first header inside it, while
  // 24000 bytes push it past.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint16_t bits, channels;
    AudioErr answer;
  } cases[] = {
      {"plain stream", good, 16, 2, 0},
      {"8-bit mono output", good, 8, 1, 0},
      {"24-bit output", good, 24, 2, kSoundErrUnsupported},
      {"three channels", good, 16, 3, kSoundErrUnsupported},
      {"junk shorter than the window first", shortJunk, 16, 2, 0},
      {"junk longer than the window first", longJunk, 16, 2, kSoundErrMpegDecode},
      {"first frame failing its check", badCheck, 16, 2, kSoundErrMpegDecode},
      {"layer 3 frames", layerThree, 16, 2, kSoundErrMpegDecode},
      {"free-format frames", freeFormat, 16, 2, 0},
      {"no data", {}, 16, 2, kSoundErrMpegDecode},
  };
  for (const auto& c : cases) EXPECT_EQ(Open(c.bytes, c.bits, c.channels).answer, c.answer) << c.name;
}

TEST(MpegDecoder, ServesPositionsForwardAndBackward) {
  Opened whole = Open(LayerOneStream(2));
  ASSERT_EQ(whole.answer, 0);
  // This whole-range decode is the reference. Each stereo frame is two interleaved samples, so
  // slice indexes by start times 2.
  const std::vector<std::int16_t> all = DecodeRange<std::int16_t>(*whole.decoder, 0, 7000, 2);
  const auto slice = [&](std::uint32_t start, std::uint32_t frames) {
    return std::vector<std::int16_t>(all.begin() + start * 2, all.begin() + (start + frames) * 2);
  };

  Opened pieces = Open(LayerOneStream(2));
  EXPECT_EQ(DecodeRange<std::int16_t>(*pieces.decoder, 0, 1000, 2), slice(0, 1000));
  EXPECT_EQ(DecodeRange<std::int16_t>(*pieces.decoder, 1000, 1000, 2), slice(1000, 1000));
  EXPECT_EQ(DecodeRange<std::int16_t>(*pieces.decoder, 5000, 1500, 2), slice(5000, 1500));  // forward
  EXPECT_EQ(DecodeRange<std::int16_t>(*pieces.decoder, 300, 2000, 2), slice(300, 2000));   // restarts
}

TEST(MpegDecoder, ConvertsChannelsToTheOutputFormat) {
  // A stereo stream for a mono 16-bit output: the mean of both channels.
  const std::vector<std::uint8_t> stereo = LayerOneStream(2, 3000);
  const std::vector<std::int16_t> both = DecodeStream(stereo).pcm;
  Opened mono = Open(stereo, 16, 1);
  const std::vector<std::int16_t> mean = DecodeRange<std::int16_t>(*mono.decoder, 0, 2500, 1);
  // The mono sample is an integer average of both channels, so twice it may differ from their sum
  // by rounding; a tolerance of 2 allows for that.
  for (std::size_t i = 0; i < mean.size(); ++i)
    ASSERT_LE(std::abs(2 * mean[i] - (both[2 * i] + both[2 * i + 1])), 2) << i;

  // A mono stream for a stereo 8-bit output: both sides alike.
  Opened wide = Open(LayerOneStream(1, 3000), 8, 2);
  const std::vector<std::uint8_t> bytes = DecodeRange<std::uint8_t>(*wide.decoder, 0, 2500, 2);
  int loud = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    ASSERT_EQ(bytes[i], bytes[i + 1]) << i;
    // 8-bit output is unsigned and centred on 128. Counting samples more than 10 away from 128
    // makes sure silence cannot pass the equality check.
    loud += std::abs(bytes[i] - 128) > 10 ? 1 : 0;
  }
  EXPECT_GT(loud, 500);
}

TEST(MpegDecoder, PositionsPastTheLastFrameAreSilence) {
  // The container may promise more frames than the stream holds; playing
  // on past the last frame gives silence, not an error.
  const std::vector<std::uint8_t> stream = LayerOneStream(2, 3000);  // 8 frames: 3072 samples
  Opened sixteen = Open(stream);
  const std::vector<std::int16_t> tail = DecodeRange<std::int16_t>(*sixteen.decoder, 2900, 1000, 2);
  EXPECT_NE(tail[0], 0);
  // 3000 frames encode into 8 frames of 384, which is 3072 sample frames. Starting at 2900, the
  // first 172 frames carry sound, so every sample from index (3072 - 2900) * 2 = 344 onward must
  // be zero.
  for (std::size_t i = (3072 - 2900) * 2; i < tail.size(); ++i) ASSERT_EQ(tail[i], 0) << i;
  EXPECT_EQ(DecodeRange<std::int16_t>(*sixteen.decoder, 5000, 100, 2), std::vector<std::int16_t>(200, 0));

  Opened eight = Open(stream, 8, 1);
  // 0x80 is silence for unsigned 8-bit output.
  EXPECT_EQ(DecodeRange<std::uint8_t>(*eight.decoder, 4000, 64, 1), std::vector<std::uint8_t>(64, 0x80));
}

TEST(MpegDecoder, ReadFailureIsADecodeError) {
  // Position 40000 lies about a hundred 1 KB frames in, well past the 32768-byte input buffer, so
  // decoding forward to it must read again, and that read fails.
  Opened opened = Open(LayerOneStream(2, 44100));  // more than one input buffer
  ASSERT_EQ(opened.answer, 0);
  opened.owner->failReads = true;
  DecodeRange<std::int16_t>(*opened.decoder, 40000, 100, 2, kSoundErrMpegDecode);
}

}  // namespace
