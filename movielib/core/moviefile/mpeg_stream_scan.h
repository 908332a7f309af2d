// Scanning an MPEG-1 system stream: its packs and packet headers give the
// picture size and rate, the audio format, the mux rate and the duration
// from the first clock reference to the largest time stamp near the end.
// The payload is never decoded here.
#pragma once

#include <cstdint>

#include "core/moviefile/movie_data.h"

namespace movielib::core::moviefile {

struct MpegStreamFacts {
  std::uint64_t firstClock = 0;     // 33 bits, 90 kHz
  std::uint64_t largestStamp = 0;   // 33 bits, 90 kHz
  std::uint32_t muxRate = 0;        // bytes per second (rate bound x 50)
  std::uint32_t videoBitRate = 0;
  std::int32_t duration = 0;        // in 1/600 s
  std::uint32_t pictures = 0;
  std::uint32_t audioRate = 0;      // unsigned 16.16: 48000 << 16 passes INT32_MAX
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t audioBound = 0, videoBound = 0, aspectCode = 0, pictureRateCode = 0;
  bool videoFound = false, audioFound = false, audioLock = false, videoLock = false, fixed = false,
       constrained = false, stereo = false;
  // The stream's own length when data that is not the stream's follows it
  // (0: the stream runs to the end of the stretch given).
  std::uint64_t streamBytes = 0;
};

inline constexpr std::int32_t kMpegTimeScale = 600;

// 0; -2009 for a stretch that cannot hold a stream; -2008 when a pack cannot
// be parsed, a picture has no size or rate, no last pack or no time stamp is
// found, or the time stamps end at or before the first clock reference. searchForHeaders is
// the [MPEG 32] `SearchForHeaders` setting (how many seconds of the stream
// the first pass reads looking for the audio and video headers).
std::int16_t ScanMpegSystemStream(MovieData& data, std::int64_t offset, std::int64_t size,
                                  std::int32_t searchForHeaders, MpegStreamFacts* facts);

}  // namespace movielib::core::moviefile
