// Ready-made movies with test pictures and tones, for the command line, the
// readers' tests and their fuzz seeds: a movie-atom file, an AVI file and an
// MPEG system stream from the same few choices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "avi_writer.h"
#include "movie_atom_writer.h"
#include "mpeg_system_writer.h"

namespace moview {

struct SampleChoices {
  std::uint32_t frames = 10;
  std::uint16_t width = 32;
  std::uint16_t height = 24;
  std::uint16_t framesPerSecond = 10;
  bool video = true;
  std::uint32_t soundRate = 0;  // 0: no sound
  std::uint16_t channels = 1;
  std::uint16_t bits = 8;
  bool ima4 = false;            // movie-atom files: the sound as 'ima4' packets (16 bits)
  bool palette = false;         // 8-bit pictures with a colour table
  // The depth of movie-atom raw frames: 1, 2, 4, 8 (with the grey table
  // unless `palette`), 16 (5-5-5), 24, 32, or the grey depths 34, 36, 40;
  // 0 follows `palette` (8 or 24).
  std::uint16_t depth = 0;
  std::string title;            // user data '\xA9nam' (movie-atom files)
};

// Picture n: a diagonal gradient moving with n, as packed rows (24-bit RGB
// top-down for movie-atom files; DIB rows bottom-up, padded, for AVI).
Bytes TestPicture(std::uint16_t width, std::uint16_t height, std::uint16_t bitCount, std::uint32_t n,
                  bool dib = false);
// Picture n for lossy encoders: smooth colour waves moving with n, so that
// an encoder's error stays small and neighbouring pictures differ plainly;
// 24-bit RGB rows, top first.
Bytes SmoothTestPicture(std::uint16_t width, std::uint16_t height, std::uint32_t n);
// A rising tone: frames x channels samples of bits each; 16-bit samples are
// signed, in the given byte order; 8-bit ones unsigned.
// Picture n as a raw frame of that depth: rows top-down, each
// (width x bits + 7) / 8 bytes; 16 bits big-endian 5-5-5, 24 bits red,
// green, blue, 32 bits 0, red, green, blue; packed depths the leftmost
// pixel in the high bits, grey depths as their 1, 2, 4 or 8 bits.
Bytes RawFrame(std::uint16_t width, std::uint16_t height, std::uint16_t depth, std::uint32_t n);
Bytes TestTone(std::uint32_t frames, std::uint16_t channels, std::uint16_t bits, bool bigEndian);

// The same tone as 16-bit samples.
std::vector<std::int16_t> TestToneSamples(std::uint32_t frames, std::uint16_t channels);

Movie SampleMovie(const SampleChoices& choices);
AviMovie SampleAvi(const SampleChoices& choices);
MpegStream SampleMpeg(const SampleChoices& choices);

}  // namespace moview
