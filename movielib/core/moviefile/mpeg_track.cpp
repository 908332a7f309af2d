/*
 * Turns a track's sample tables into each stream's file offset, size and media start time. Sizes
 * come from 'stsz', either one uniform size or a list with one size per sample. Offsets come from
 * walking the 'stsc' runs over the 'stco' chunk offsets, laying each chunk's samples back to back.
 * Start times are the running sum of 'stts' durations. Each table's declared count is checked
 * against its byte length before it is read, and any shortfall returns kNotAMovie.
 */
#include "core/moviefile/mpeg_track.h"

#include <algorithm>

#include "platform/byte_fields.h"

namespace movielib::core::moviefile {

std::int16_t PlaceMpegStreams(const TrackTables& t, std::vector<MpegStreamPlace>* places) {
  auto u32 = [](AtomData atom, std::size_t at) { return platform::LoadBigEndianU32(atom.data() + at); };
  // These minimum lengths cover the header fields read next: 'stsz' needs its uniform size at 4
  // and its count at 8, and each other table needs its count at 4.
  if (t.stsz.size() < 12 || t.stco.size() < 8 || t.stsc.size() < 8 || t.stts.size() < 8) return kNotAMovie;
  const std::uint32_t uniform = u32(t.stsz, 4);
  const std::uint32_t count = u32(t.stsz, 8);
  if (count == 0 || count > kMaxMpegStreams) return kNotAMovie;
  // A uniform size of zero means a list of 4-byte sizes follows the 12-byte header, so a count of
  // 10 needs at least 52 bytes.
  if (uniform == 0 && (t.stsz.size() - 12) / 4 < count) return kNotAMovie;
  const std::uint32_t chunks = u32(t.stco, 4);
  const std::uint32_t runs = u32(t.stsc, 4);
  if ((t.stco.size() - 8) / 4 < chunks || (t.stsc.size() - 8) / 12 < runs) return kNotAMovie;
  places->assign(count, MpegStreamPlace{});
  for (std::uint32_t i = 0; i < count; ++i) (*places)[i].size = uniform != 0 ? uniform : u32(t.stsz, 12 + 4 * i);
  // Offsets: each run of 'stsc' covers its chunks; a chunk's samples lie
  // back to back from its offset.
  std::uint32_t sample = 0;
  for (std::uint32_t r = 0; r < runs && sample < count; ++r) {
    const std::uint32_t first = u32(t.stsc, 8 + 12 * r);
    const std::uint32_t perChunk = u32(t.stsc, 12 + 12 * r);
    // A run ends one chunk before the next run's first chunk, and the final run reaches the last
    // chunk. With runs starting at chunks 1 and 4 and 6 chunks in all, the runs cover chunks 1-3
    // and 4-6.
    const std::uint32_t last = r + 1 < runs ? u32(t.stsc, 8 + 12 * (r + 1)) - 1 : chunks;
    if (first < 1 || perChunk == 0) return kNotAMovie;
    // Clamping to `chunks` stops 'stsc' from naming chunks that 'stco' does not hold.
    for (std::uint32_t chunk = first; chunk <= std::min(last, chunks) && sample < count; ++chunk) {
      std::uint64_t at = u32(t.stco, 8 + 4 * (chunk - 1));
      for (std::uint32_t k = 0; k < perChunk && sample < count; ++k, ++sample) {
        // The offset is summed in 64 bits, so samples that reach past 4 GiB are refused instead of
        // wrapping.
        if (at > UINT32_MAX) return kNotAMovie;
        (*places)[sample].offset = static_cast<std::uint32_t>(at);
        at += (*places)[sample].size;
      }
    }
  }
  // Each sample must have been placed; if the runs or chunks run out first, the tables promise
  // more than they hold.
  if (sample < count) return kNotAMovie;
  // Start times: the running sum of 'stts'.
  const std::uint32_t timeRuns = u32(t.stts, 4);
  if ((t.stts.size() - 8) / 8 < timeRuns) return kNotAMovie;
  std::int64_t time = 0;
  sample = 0;
  for (std::uint32_t r = 0; r < timeRuns && sample < count; ++r) {
    const std::uint32_t n = u32(t.stts, 8 + 8 * r);
    const std::uint32_t duration = u32(t.stts, 12 + 8 * r);
    for (std::uint32_t k = 0; k < n && sample < count; ++k, ++sample) {
      (*places)[sample].start = time;
      time += duration;
    }
  }
  if (sample < count) return kNotAMovie;
  return 0;
}

}  // namespace movielib::core::moviefile
