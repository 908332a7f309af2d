// Reading an AVI file's headers, streams and index, and the video sample
// table its index gives.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/moviefile/movie_data.h"
#include "core/moviefile/sample_table.h"

namespace movielib::core::moviefile {

inline constexpr std::uint32_t kAviHasIndex = 0x10;
inline constexpr std::int32_t kAviTimeScale = 600;

struct AviIndexEntry {
  std::array<char, 4> chunkId{};
  std::uint32_t flags = 0;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

struct AviBitmapHeader {
  std::uint32_t size = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t imageSize = 0;
  std::int32_t xPixelsPerMeter = 0;
  std::int32_t yPixelsPerMeter = 0;
  std::uint32_t coloursUsed = 0;
  std::uint32_t coloursImportant = 0;
};

struct AviColour {
  std::uint8_t blue = 0, green = 0, red = 0, reserved = 0;
};

struct AviVideoStream {
  std::uint32_t streamNumber = 0;
  std::array<char, 4> handler{};
  std::uint32_t length = 0;  // of the stream header
  AviBitmapHeader bitmap;
  std::vector<AviColour> colours;
};

struct AviSoundStream {
  std::uint32_t streamNumber = 0;
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSecond = 0;
  std::uint32_t averageBytesPerSecond = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
};

struct AviContents {
  std::uint32_t microsecondsPerFrame = 0;
  std::uint32_t flags = 0;
  std::uint32_t totalFrames = 0;
  std::uint32_t streamCount = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t duration = 0;  // in kAviTimeScale units, from the main header
  std::optional<AviVideoStream> video;
  std::optional<AviSoundStream> sound;
  std::vector<AviIndexEntry> index;
  std::uint32_t offsetBase = 0;  // added to an index offset to reach the chunk's data
  std::uint32_t fileSize = 0;    // of the file the chunks lie in
};

// 0, -2010 (a chunk missing, no index, a header too short, an index entry
// larger than the file), or the source's error. Streams whose rate is 0 (no time per frame, no samples
// per second, no bytes per sample frame) are left out, not divided by.
std::int16_t ReadAviFile(MovieData& data, std::uint32_t offset, AviContents* contents);

// Whether an index entry is a chunk of that stream: neither a list (0x1) nor
// timeless (0x100), and its id starts with the stream's two digits.
bool IsChunkOfStream(const AviIndexEntry& entry, std::uint32_t streamNumber);

// The video stream's sample table in movie time (kAviTimeScale): one row
// per chunk of the stream that the index lists (the table is as long as
// the index makes it, whatever the header's frame count says), then the
// end row at the stream's duration. -2010 without a video stream.
std::int16_t BuildAviVideoTable(const AviContents& contents, SampleTable* table, std::int32_t* duration);

}  // namespace movielib::core::moviefile
