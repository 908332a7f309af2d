/*
 * Reads the samples a track's 'load' atom names into one block and gives each sample row the
 * address of its bytes there. FindPreloadRange parses the range from the track's atoms.
 * PreloadSamples then goes over the rows twice: once to total the sizes of the samples in range,
 * and once to read each of them into its place in the block. The addresses point into the caller's
 * block, so they stay valid only while that block is neither reassigned nor freed.
 */
#include "media/sample_preload.h"

#include "core/moviefile/atom_walk.h"
#include "core/moviefile/four_cc.h"
#include "datahandler/data_handler_layer.h"
#include "platform/byte_fields.h"

namespace cincore {

namespace mf = movielib::core::moviefile;

std::optional<PreloadRange> FindPreloadRange(std::span<std::uint8_t> trackAtoms) {
  std::optional<PreloadRange> range;
  mf::WalkMemoryAtoms(trackAtoms, [&](std::uint32_t type, std::uint8_t* data, std::uint32_t length) {
    // Only the first 'load' atom of at least 12 bytes is taken; once range is set, later ones are
    // passed over. Its data holds three big-endian 32-bit fields: start, duration and flags.
    if (type == mf::FourCC("load") && length >= 12 && !range) {
      range = PreloadRange{static_cast<std::int32_t>(platform::LoadBigEndianU32(data)),
                           static_cast<std::int32_t>(platform::LoadBigEndianU32(data + 4)),
                           platform::LoadBigEndianU32(data + 8)};
    }
    return true;
  });
  return range;
}

std::vector<const std::uint8_t*> PreloadSamples(const PreloadRange& load, std::span<const SampleEntry> rows,
                                                std::int32_t mediaDuration, std::uint32_t dataHandlerRecord,
                                                std::vector<std::uint8_t>* block) {
  std::vector<const std::uint8_t*> preloaded(rows.size(), nullptr);
  std::int64_t start = load.start;
  // Summed in 64 bits, so start 0x7FFFFFFF with duration 1 gives 0x80000000 rather than wrapping
  // to a negative end.
  std::int64_t end = std::int64_t{load.start} + load.duration;
  if (load.start == -1 && (load.flags & 0x3) != 0) {
    start = 0;
    end = mediaDuration;
  }
  // An empty range such as [600, 600) becomes [600, 601), so a sample starting exactly at 600 is
  // still read.
  if (end == start) ++end;
  if (start < 0 || end < 1 || rows.size() < 2) return preloaded;
  const std::size_t count = rows.size() - 1;  // the end row is no sample
  auto inRange = [&](std::size_t i) {
    const std::int64_t t = rows[i].time;
    return rows[i].descriptionIndex != 0 && t >= start && t < end;
  };
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (inRange(i)) total += rows[i].size;
  if (total == 0 || total > 0x7FFFFFFF) return preloaded;
  try {
    block->assign(total, 0);
  } catch (const std::bad_alloc&) {
    return preloaded;
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!inRange(i)) continue;
    std::uint8_t* bytes = block->data() + at;
    // Each sample's slot is passed over even when its read fails, so the following samples land at
    // the offsets the first pass's total allowed for.
    if (ReadMovieData(dataHandlerRecord, bytes, rows[i].offset, rows[i].size)) preloaded[i] = bytes;
    at += rows[i].size;
  }
  return preloaded;
}

}  // namespace cincore
