/*
 * Builds synthetic pictures and tones and assembles them into three sample containers from one
 * SampleChoices. TestPicture is the base gradient. RawFrame repacks its 24-bit output into each
 * raw depth for movie-atom files, and SampleAvi uses its DIB form. TestTone supplies the sound:
 * big-endian for movie-atom files, little-endian for AVI, and as 16-bit samples for the IMA4
 * encoder. SampleMpeg only copies the choices into stream settings.
 */
#include "sample_movies.h"

#include <algorithm>
#include <cmath>

#include "ima4_encoder.h"
#include "platform/byte_fields.h"

namespace moview {
namespace {

std::vector<ColourEntry> GreyColours() {
  std::vector<ColourEntry> colours;
  for (std::uint16_t i = 0; i < 256; ++i) {
    // Index 0 is white (0xFFFF) and 255 is black. Multiplying by 0x101 spreads an 8-bit level over
    // 16 bits, since 255 * 0x101 = 0xFFFF.
    const auto level = static_cast<std::uint16_t>((255 - i) * 0x101);
    colours.push_back({i, level, level, level});
  }
  return colours;
}

std::uint32_t SoundFrames(const SampleChoices& choices) {
  const std::uint32_t fps = std::max<std::uint16_t>(choices.framesPerSecond, 1);
  // The product is widened to 64 bits so that long movies at high rates do not overflow. For
  // example, 10 frames at 10 per second and 22050 Hz give 22050 sound frames.
  return static_cast<std::uint32_t>(std::uint64_t{choices.frames} * choices.soundRate / fps);
}

}  // namespace

Bytes TestPicture(std::uint16_t width, std::uint16_t height, std::uint16_t bitCount, std::uint32_t n, bool dib) {
  const std::uint32_t bytesPerPixel = bitCount / 8;
  // DIB rows are padded by DibRowBytes and stored bottom-up, so picture row y lands at height - 1
  // - y. Other pictures are packed top-down with no padding.
  const std::uint32_t rowBytes = dib ? DibRowBytes(width, bitCount) : width * bytesPerPixel;
  Bytes picture(std::size_t{rowBytes} * height, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint32_t row = dib ? height - 1 - y : y;
    for (std::uint32_t x = 0; x < width; ++x) {
      // The level wraps every 64 steps of x + y + 4n, and each further byte of a pixel adds 40.
      // For x 1, y 2 and n 0 the bytes are 12, 52 and 92.
      const auto level = static_cast<std::uint8_t>((x + y + n * 4) * 4);
      std::uint8_t* pixel = &picture[std::size_t{row} * rowBytes + x * bytesPerPixel];
      for (std::uint32_t c = 0; c < bytesPerPixel; ++c) pixel[c] = static_cast<std::uint8_t>(level + c * 40);
    }
  }
  return picture;
}

Bytes SmoothTestPicture(std::uint16_t width, std::uint16_t height, std::uint32_t n) {
  constexpr double kTurn = 6.283185307179586;
  Bytes picture;
  picture.reserve(std::size_t{width} * height * 3);
  // Amplitudes of 100 and 90 around 128 keep every value within 28 to 228, so the cast to a byte
  // never wraps.
  const auto level = [](double wave, double amplitude) {
    return static_cast<std::uint8_t>(std::lround(128 + amplitude * wave));
  };
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      picture.push_back(level(std::sin(kTurn * (x + 8.0 * n) / 64), 100));
      picture.push_back(level(std::sin(kTurn * (y + 5.0 * n) / 48), 100));
      picture.push_back(level(std::sin(kTurn * (static_cast<double>(x) - y + 6.0 * n) / 80), 90));
    }
  }
  return picture;
}

Bytes RawFrame(std::uint16_t width, std::uint16_t height, std::uint16_t depth, std::uint32_t n) {
  const Bytes rgb = TestPicture(width, height, 24, n);
  // Grey depths 34, 36 and 40 are stored as 2, 4 and 8 bits. The source is always the 24-bit
  // top-down test picture.
  const std::uint32_t bits = depth > 32 ? depth - 32u : depth;
  const std::size_t rowBytes = (std::size_t{width} * bits + 7) / 8;
  Bytes frame(rowBytes * height, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = &frame[y * rowBytes];
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = &rgb[(std::size_t{y} * width + x) * 3];
      switch (bits) {
        case 32:
          row[4 * x] = 0;
          std::copy(p, p + 3, row + 4 * x + 1);
          break;
        case 24:
          std::copy(p, p + 3, row + 3 * x);
          break;
        case 16: {
          const auto v = static_cast<std::uint16_t>(((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3));
          platform::StoreBigEndianU16(row + 2 * x, v);
          break;
        }
        default: {
          // Indexed: the red level's top bits pick the colour.
          const std::uint32_t index = p[0] >> (8 - bits);
          // The frame starts zeroed because pixels are ORed in, and the leftmost pixel of a byte
          // takes its high bits. At 2 bits, perByte is 4 and x 1 shifts by 4.
          const std::uint32_t perByte = 8 / bits;
          row[x / perByte] = static_cast<std::uint8_t>(row[x / perByte] | (index << (8 - bits - (x % perByte) * bits)));
        }
      }
    }
  }
  return frame;
}

Bytes TestTone(std::uint32_t frames, std::uint16_t channels, std::uint16_t bits, bool bigEndian) {
  Bytes tone;
  for (std::uint32_t f = 0; f < frames; ++f) {
    // A saw wave whose period shortens as it goes.
    const std::uint32_t period = 64 - (f / 256) % 48;
    // The level ramps from -127 toward 127 within each period. At period 64, f % 64 = 32 gives 32
    // * 254 / 64 - 127 = 0.
    const int level = static_cast<int>(f % period) * 2 * 127 / static_cast<int>(period) - 127;
    for (std::uint16_t c = 0; c < channels; ++c) {
      if (bits == 8) {
        tone.push_back(static_cast<std::uint8_t>(level + 128));
        continue;
      }
      const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(level * 256));
      const auto high = static_cast<std::uint8_t>(sample >> 8);
      const auto low = static_cast<std::uint8_t>(sample);
      tone.push_back(bigEndian ? high : low);
      tone.push_back(bigEndian ? low : high);
    }
  }
  return tone;
}

std::vector<std::int16_t> TestToneSamples(std::uint32_t frames, std::uint16_t channels) {
  // Reads the little-endian tone back two bytes at a time, so the samples match TestTone exactly.
  const Bytes tone = TestTone(frames, channels, 16, false);
  std::vector<std::int16_t> samples;
  for (std::size_t i = 0; i + 1 < tone.size(); i += 2)
    samples.push_back(static_cast<std::int16_t>(platform::LoadLittleEndianU16(tone.data() + i)));
  return samples;
}

Movie SampleMovie(const SampleChoices& choices) {
  Movie movie;
  movie.timeScale = 600;
  const std::uint32_t fps = std::max<std::uint16_t>(choices.framesPerSecond, 1);
  if (choices.video) {
    Track video;
    video.kind = "vide";
    video.id = 1;
    video.width = choices.width << 16;
    video.height = choices.height << 16;
    video.timeScale = 600;
    const std::uint16_t depth = choices.depth != 0 ? choices.depth : choices.palette ? 8 : 24;
    video.descriptions.push_back(ImageDescription("raw ", choices.width, choices.height, depth, "test picture",
                                                  choices.palette ? std::optional(GreyColours()) : std::nullopt));
    for (std::uint32_t n = 0; n < choices.frames; ++n)
      video.samples.push_back({RawFrame(choices.width, choices.height, depth, n), 600 / fps, n % 5 == 0, 1});
    // A single edit spans all frames at rate 0x10000, which is 1.0 in 16.16 fixed point.
    video.edits = std::vector<Edit>{{choices.frames * (600 / fps), 0, 0x10000}};
    movie.tracks.push_back(std::move(video));
  }
  if (choices.soundRate != 0) {
    Track sound;
    sound.kind = "soun";
    sound.id = 2;
    sound.timeScale = choices.soundRate;
    const std::uint32_t frames = SoundFrames(choices);
    // Each chunk holds half a second of sound frames, and at least one.
    const std::uint32_t perChunk = std::max<std::uint32_t>(choices.soundRate / 2, 1);
    if (choices.ima4) {
      sound.descriptions.push_back(SoundDescription("ima4", choices.channels, 16, choices.soundRate));
      // IMA4 packets take 34 bytes per channel, each holding 64 frames.
      sound.sound = SoundSamples{EncodeIma4(TestToneSamples(frames, choices.channels), choices.channels),
                                 static_cast<std::uint16_t>(34 * choices.channels), perChunk, 64};
    } else {
      sound.descriptions.push_back(
          SoundDescription(choices.bits == 8 ? "raw " : "twos", choices.channels, choices.bits, choices.soundRate));
      // Movie-atom sound is big-endian. 8-bit samples are unsigned under 'raw ', and 16-bit ones
      // are signed under 'twos'.
      sound.sound = SoundSamples{TestTone(frames, choices.channels, choices.bits, true),
                                 static_cast<std::uint16_t>(choices.channels * choices.bits / 8), perChunk};
    }
    movie.tracks.push_back(std::move(sound));
  }
  if (choices.palette) movie.colourTable = GreyColours();
  if (!choices.title.empty()) {
    movie.userData = std::vector<UserDataItem>{
        {"\xA9nam", [&choices] {
           Bytes text;
           // The text item is a 16-bit big-endian length, then two zero bytes, then the title's
           // bytes.
           text.push_back(static_cast<std::uint8_t>(choices.title.size() >> 8));
           text.push_back(static_cast<std::uint8_t>(choices.title.size()));
           text.push_back(0);
           text.push_back(0);
           text.insert(text.end(), choices.title.begin(), choices.title.end());
           return text;
         }()}};
  }
  return movie;
}

AviMovie SampleAvi(const SampleChoices& choices) {
  AviMovie movie;
  const std::uint32_t fps = std::max<std::uint16_t>(choices.framesPerSecond, 1);
  if (choices.video) {
    AviVideo video;
    video.width = choices.width;
    video.height = choices.height;
    video.bitCount = choices.palette ? 8 : 24;
    if (choices.palette)
      for (int i = 0; i < 256; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        video.palette.push_back({level, level, level});
      }
    video.microsecondsPerFrame = 1000000 / fps;
    for (std::uint32_t n = 0; n < choices.frames; ++n)
      video.frames.push_back(TestPicture(choices.width, choices.height, video.bitCount, n, true));
    movie.video = std::move(video);
  }
  if (choices.soundRate != 0) {
    movie.sound = AviSound{choices.soundRate, choices.channels, choices.bits,
                           TestTone(SoundFrames(choices), choices.channels, choices.bits, false), 0};
  }
  return movie;
}

MpegStream SampleMpeg(const SampleChoices& choices) {
  MpegStream stream;
  const std::uint32_t fps = std::max<std::uint16_t>(choices.framesPerSecond, 1);
  stream.durationMs = choices.frames * 1000 / fps;
  stream.packs = std::max<std::uint32_t>(choices.frames, 2);
  stream.video = choices.video;
  stream.width = choices.width;
  stream.height = choices.height;
  stream.audio = choices.soundRate != 0;
  // 48000 maps to index 1, 32000 to 2 and any other rate to 0. One channel selects mode 3 and
  // anything else mode 0, while the picture rate keeps the stream's default.
  stream.audioRateIndex = choices.soundRate == 48000 ? 1 : choices.soundRate == 32000 ? 2 : 0;
  stream.audioMode = choices.channels == 1 ? 3 : 0;
  return stream;
}

}  // namespace moview
