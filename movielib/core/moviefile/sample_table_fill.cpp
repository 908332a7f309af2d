#include "core/moviefile/sample_table_fill.h"

namespace movielib::core::moviefile {
namespace {

// A table of fixed-size entries after version/flags and a count: false when
// the count is more than the atom holds.
bool Entries(AtomData atom, std::size_t headerBytes, std::size_t entryBytes, std::uint32_t* count) {
  if (atom.size() < headerBytes) return false;
  *count = BigEndian32(&atom[headerBytes - 4]);
  return *count <= (atom.size() - headerBytes) / entryBytes;
}

bool TimesCoverEverySample(AtomData stts, std::uint64_t samples) {
  std::uint32_t runs = 0;
  if (!Entries(stts, 8, 8, &runs)) return false;
  // At most 2^24 samples of at most 2^32 units each: no sum here overflows.
  std::uint64_t time = 0;
  std::uint64_t lastTime = 0;
  std::uint64_t sample = 0;
  for (std::uint32_t r = 0; r < runs && sample < samples; ++r) {
    const std::uint8_t* run = &stts[8 + 8 * std::size_t{r}];
    const std::uint64_t runCount = std::min<std::uint64_t>(BigEndian32(run), samples - sample);
    if (runCount == 0) continue;
    const std::uint32_t duration = BigEndian32(run + 4);
    lastTime = time + (runCount - 1) * duration;
    time += runCount * duration;
    sample += runCount;
  }
  // Rows hold 32-bit times: a track longer than that is no movie. Times
  // only grow, so the last sample's is the one to check.
  return sample == samples && lastTime <= 0x7FFFFFFF;
}

bool NeverGoesDown(AtomData stss, std::uint32_t count) {
  for (std::uint32_t i = 1; i < count; ++i)
    if (BigEndian32(&stss[8 + 4 * std::size_t{i}]) < BigEndian32(&stss[4 + 4 * std::size_t{i}])) return false;
  return true;
}

}  // namespace

bool CheckTables(const TrackTables& tables, std::uint64_t samples, std::uint32_t descriptionCount,
                 CheckedTables* checked) {
  CheckedTables c;
  c.stts = tables.stts;
  c.stss = tables.stss;
  c.stsc = tables.stsc;
  c.stsz = tables.stsz;
  c.stco = tables.stco;
  c.samples = samples;
  c.uniformSize = BigEndian32(&tables.stsz[4]);
  c.descriptionCount = descriptionCount;
  if (c.uniformSize == 0 && samples > (tables.stsz.size() - 12) / 4) return false;
  if (!Entries(tables.stsc, 8, 12, &c.chunkRuns) || !Entries(tables.stco, 8, 4, &c.chunks)) return false;
  if (!TimesCoverEverySample(tables.stts, samples)) return false;
  if (tables.hasStss) {
    if (!Entries(tables.stss, 8, 4, &c.syncCount)) return false;
    c.syncListed = true;
    c.syncAscending = NeverGoesDown(tables.stss, c.syncCount);
  }
  *checked = c;
  return true;
}

void MarkListedSyncSamples(const CheckedTables& checked, std::vector<SampleEntry>& rows) {
  for (std::uint32_t i = 0; i < checked.syncCount; ++i) {
    const std::uint64_t number = BigEndian32(&checked.stss[8 + 4 * std::size_t{i}]);
    if (number >= 1 && number <= rows.size()) rows[number - 1].flags |= kSampleSync;
  }
}

}  // namespace movielib::core::moviefile
