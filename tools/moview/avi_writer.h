// Writes AVI files: the RIFF 'AVI ' form with its header list (main header,
// one stream list per stream with its header and format), the 'movi' list
// holding uncompressed DIB frames ('00db') and PCM sound ('01wb') chunk by
// chunk, and the 'idx1' index. The index flag, the index itself and the
// way index offsets count can be changed to make files readers must refuse
// or must read both ways.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "byte_writer.h"

namespace moview {

struct AviColour {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
};

struct AviVideo {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t bitCount = 24;      // 8 (with a palette) or 24
  std::vector<AviColour> palette;   // biClrUsed colours
  std::vector<Bytes> frames;        // DIB rows, bottom-up, each padded to 4 bytes
  std::uint32_t microsecondsPerFrame = 66667;
  std::string handler = "DIB ";
};

struct AviSound {
  std::uint32_t rate = 11025;
  std::uint16_t channels = 1;
  std::uint16_t bits = 8;
  Bytes pcm;                        // little-endian frames, as stored
  std::uint32_t bytesPerChunk = 0;  // 0: one chunk per video frame (or 4096 without video)
};

struct AviMovie {
  std::optional<AviVideo> video;
  std::optional<AviSound> sound;
  bool hasIndexFlag = true;          // AVIF_HASINDEX in the main header
  bool writeIndex = true;            // the 'idx1' chunk
  bool absoluteIndexOffsets = false; // offsets from the file's start instead of from 'movi'
  Bytes leading;                     // bytes before the RIFF form
};

// The whole file; index offsets that count from the file's start add
// offsetBase (for a file that will sit inside a larger one).
Bytes WriteAviFile(const AviMovie& movie, std::uint32_t offsetBase = 0);

// Bytes per row of a DIB frame of that width and depth.
std::uint32_t DibRowBytes(std::uint16_t width, std::uint16_t bitCount);

}  // namespace moview
