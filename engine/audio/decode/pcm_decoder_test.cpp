// Raw PCM comes out exactly as stored, up to the last byte of the sound and
// no further.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/decode/memory_sound.h"
#include "audio/decode/pcm_decoder.h"
#include "sound_writer.h"

namespace vorlak::audio::decode {
namespace {

TEST(PcmDecoder, FramesComeOutAsStoredToTheLastByte) {
  struct Case {
    int bits;
    int channels;
  };
  // Every sample size and channel count that Open accepts, each with 301 frames.
  for (const Case c : {Case{8, 1}, Case{8, 2}, Case{16, 1}, Case{16, 2}}) {
    const std::uint32_t frames = 301;
    sndw::WaveParts parts;
    if (c.bits == 8) {
      std::vector<std::uint8_t> samples;
      for (std::uint32_t i = 0; i < frames * c.channels; ++i) samples.push_back(static_cast<std::uint8_t>(i * 7));
      parts = sndw::Pcm8Sound(8000, static_cast<std::uint8_t>(c.channels), samples);
    } else {
      std::vector<std::int16_t> samples;
      // The unsigned result is cast to 16 bits and wraps, so both bytes of each sample vary.
      for (std::uint32_t i = 0; i < frames * c.channels; ++i) samples.push_back(static_cast<std::int16_t>(i * 211 - 30000));
      parts = sndw::Pcm16Sound(8000, static_cast<std::uint8_t>(c.channels), samples);
    }
    const auto resource = *sndw::WriteWave(parts);
    MemorySound sound;
    // The factory is passed directly, so the test does not depend on the registry.
    ASSERT_EQ(OpenMemorySound(resource, &pcmXDec::Create, sound), 0);
    EXPECT_EQ(sound.stateSize, 0);
    EXPECT_EQ(sound.nativeOrder, 0);  // 16-bit samples stay big-endian
    const std::size_t blockAlign = c.bits / 8 * c.channels;
    std::vector<std::uint8_t> out(frames * blockAlign);
    ASSERT_EQ(sound.decoder->Decode(out.data(), frames, 0, nullptr), 0);
    // parts.encoded holds the stored bytes, so equality shows the PCM passes through unchanged,
    // 16-bit samples included.
    EXPECT_EQ(out, parts.encoded) << c.bits << " bits, " << c.channels << " channels";
    // The last frames, which end at the resource's last byte.
    std::vector<std::uint8_t> tail(4 * blockAlign);
    // Frames 297 to 300 end exactly at the last encoded byte and must still be accepted.
    ASSERT_EQ(sound.decoder->Decode(tail.data(), 4, frames - 4, nullptr), 0);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), parts.encoded.end() - tail.size()));
    // One frame more than the data holds.
    EXPECT_EQ(sound.decoder->Decode(tail.data(), 4, frames - 3, nullptr), kSoundErrNotContainer);
    // A start frame this large would wrap in 32-bit arithmetic; the 64-bit offset refuses it.
    EXPECT_EQ(sound.decoder->Decode(tail.data(), 1, 0xFFFFFFFF, nullptr), kSoundErrNotContainer);
  }
}

TEST(PcmDecoder, OpenRefusesFormatsItCannotProduce) {
  // Open checks the format without touching the owner, so a null owner is enough here.
  pcmXDec decoder(nullptr);
  std::uint16_t stateSize = 0, nativeOrder = 0;
  WaveOutputFormat twelveBits = MakeWaveOutputFormat(8000, 12, 1);
  WaveOutputFormat threeChannels = MakeWaveOutputFormat(8000, 16, 3);
  WaveOutputFormat notPcm = MakeWaveOutputFormat(8000, 16, 1);
  // Sample size and channels are valid, so only the tag is wrong.
  notPcm.formatTag = 2;
  for (const WaveOutputFormat& format : {twelveBits, threeChannels, notPcm})
    EXPECT_EQ(decoder.Open(format, 100, &stateSize, &nativeOrder), kSoundErrUnsupported);
}

}  // namespace
}  // namespace vorlak::audio::decode
