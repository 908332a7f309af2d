#include "core/moviefile/sample_table_builder.h"

#include <algorithm>
#include <vector>

#include "core/moviefile/edit_mapping.h"
#include "core/moviefile/four_cc.h"
#include "core/moviefile/movie_file_errors.h"

namespace movielib::core::moviefile {
namespace {

// A table of fixed-size entries after version/flags and a count: false when
// the count is more than the atom holds.
bool Entries(AtomData atom, std::size_t headerBytes, std::size_t entryBytes, std::uint32_t* count) {
  if (atom.size() < headerBytes) return false;
  *count = BigEndian32(&atom[headerBytes - 4]);
  return *count <= (atom.size() - headerBytes) / entryBytes;
}

bool PlaceSizes(AtomData stsz, std::vector<SampleEntry>& rows, std::uint64_t samples) {
  const std::uint32_t uniform = BigEndian32(&stsz[4]);
  if (uniform != 0) {
    for (std::uint64_t i = 0; i < samples; ++i) rows[i].size = uniform;
    return true;
  }
  if (samples > (stsz.size() - 12) / 4) return false;
  for (std::uint64_t i = 0; i < samples; ++i) rows[i].size = BigEndian32(&stsz[12 + 4 * i]);
  return true;
}

bool PlaceChunks(AtomData stsc, AtomData stco, std::uint32_t descriptionCount, std::vector<SampleEntry>& rows,
                 std::uint64_t samples) {
  std::uint32_t runs = 0;
  std::uint32_t chunks = 0;
  if (!Entries(stsc, 8, 12, &runs) || !Entries(stco, 8, 4, &chunks)) return false;
  std::uint64_t sample = 0;
  for (std::uint32_t r = 0; r < runs && sample < samples; ++r) {
    const std::uint8_t* run = &stsc[8 + 12 * std::size_t{r}];
    // Chunk numbers are 1-based; a run covers its chunks up to the next
    // run's first, and never a chunk 'stco' does not list.
    const std::uint64_t firstChunk = std::max<std::uint32_t>(BigEndian32(run), 1);
    const std::uint64_t nextFirst =
        r + 1 < runs ? std::uint64_t{BigEndian32(run + 12)} : std::uint64_t{chunks} + 1;
    const std::uint64_t lastChunk = std::min<std::uint64_t>(nextFirst - 1, chunks);
    const std::uint32_t perChunk = BigEndian32(run + 4);
    const std::uint32_t description = BigEndian32(run + 8);
    const auto index = static_cast<std::uint16_t>(description >= 1 && description <= descriptionCount ? description : 0);
    for (std::uint64_t chunk = firstChunk; chunk <= lastChunk && sample < samples; ++chunk) {
      std::uint64_t offset = BigEndian32(&stco[8 + 4 * (chunk - 1)]);
      const std::uint64_t inChunk = std::min<std::uint64_t>(perChunk, samples - sample);
      for (std::uint64_t s = 0; s < inChunk; ++s, ++sample) {
        rows[sample].offset = static_cast<std::uint32_t>(std::min<std::uint64_t>(offset, 0xFFFFFFFF));
        rows[sample].descriptionIndex = index;
        offset += rows[sample].size;
      }
    }
  }
  return true;
}

bool PlaceTimes(AtomData stts, std::vector<SampleEntry>& rows, std::uint64_t samples) {
  std::uint32_t runs = 0;
  if (!Entries(stts, 8, 8, &runs)) return false;
  std::int64_t time = 0;
  std::uint64_t sample = 0;
  for (std::uint32_t r = 0; r < runs && sample < samples; ++r) {
    const std::uint8_t* run = &stts[8 + 8 * std::size_t{r}];
    const std::uint64_t runCount = std::min<std::uint64_t>(BigEndian32(run), samples - sample);
    const std::uint32_t duration = BigEndian32(run + 4);
    for (std::uint64_t s = 0; s < runCount; ++s, ++sample) {
      // Rows hold 32-bit times: a track longer than that is no movie.
      if (time > 0x7FFFFFFF) return false;
      rows[sample].time = static_cast<std::int32_t>(time);
      time += duration;
    }
  }
  return sample == samples;
}

bool PlaceSyncSamples(const TrackTables& tables, std::vector<SampleEntry>& rows, std::uint64_t samples) {
  if (!tables.hasStss) {
    for (std::uint64_t i = 0; i < samples; ++i) rows[i].flags |= kSampleSync;
    return true;
  }
  std::uint32_t count = 0;
  if (!Entries(tables.stss, 8, 4, &count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t number = BigEndian32(&tables.stss[8 + 4 * std::size_t{i}]);
    if (number >= 1 && number <= samples) rows[number - 1].flags |= kSampleSync;
  }
  return true;
}

}  // namespace

std::int16_t BuildSampleTable(const TrackTables& tables, std::int32_t movieTimeScale, std::int32_t movieDuration,
                              std::uint32_t fileSize, SampleTable* table) {
  if (!tables.hasTkhd || !tables.hasMdhd || !tables.hasStsd || !tables.hasStts || !tables.hasStsc ||
      !tables.hasStsz || !tables.hasStco) {
    return kNotAMovie;
  }
  MediaHeader media;
  std::vector<AtomData> descriptions;
  if (!ReadMediaHeader(tables.mdhd, &media) || !ReadSampleDescriptions(tables.stsd, &descriptions)) return kNotAMovie;
  if (media.timeScale <= 0 || tables.stsz.size() < 12) return kNotAMovie;

  // The count is 32-bit; with the end row it is counted in 64 bits, so a
  // count of 0xFFFFFFFF is refused, not wrapped to an empty table.
  const std::uint64_t samples = BigEndian32(&tables.stsz[8]);
  const std::uint32_t uniformSize = BigEndian32(&tables.stsz[4]);
  if (uniformSize != 0 && samples > fileSize / uniformSize) return kNotAMovie;
  if (samples + 1 > kMaxSampleEntries) return kNoMemory;
  SampleTable built;
  built.entries.assign(samples + 1, SampleEntry{});
  std::vector<SampleEntry>& rows = built.entries;
  if (!PlaceSizes(tables.stsz, rows, samples) ||
      !PlaceChunks(tables.stsc, tables.stco, static_cast<std::uint32_t>(descriptions.size()), rows, samples) ||
      !PlaceTimes(tables.stts, rows, samples) || !PlaceSyncSamples(tables, rows, samples)) {
    return kNotAMovie;
  }
  rows[samples].time = media.duration;
  rows[samples].flags = kSampleEnd;

  std::vector<Edit> edits;
  if (tables.hasElst) {
    if (!ReadEditList(tables.elst, &edits)) return kNotAMovie;
  } else {
    edits.push_back({movieDuration, 0, 0x10000});
  }
  const std::int16_t mapped =
      MapSamplesThroughEdits(built, edits, media.timeScale, movieTimeScale, movieDuration);
  if (mapped != 0) return mapped;
  built.entries.back().time = movieDuration;
  SummariseSampleTable(built);
  *table = std::move(built);
  return 0;
}

}  // namespace movielib::core::moviefile
