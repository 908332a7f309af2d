#include "core/moviefile/sample_table_builder.h"

#include <algorithm>
#include <vector>

#include "core/moviefile/edit_mapping.h"
#include "core/moviefile/four_cc.h"
#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/sample_table_fill.h"

namespace movielib::core::moviefile {
namespace {

constexpr std::int32_t kUnitFactor = 0x10000;

// Lays the rows down once, choosing the loop that suits the tables.
std::uint32_t FillTableRows(const CheckedTables& checked, std::int32_t factor, std::vector<SampleEntry>& rows) {
  const auto fill = [&](auto times) {
    if (checked.uniformSize != 0) {
      const UniformSizes sizes{checked.uniformSize};
      if (!checked.syncListed) return FillRows(checked, sizes, EverySampleSync{}, times, rows);
      if (checked.syncAscending) return FillRows(checked, sizes, ListedSync(checked), times, rows);
      return FillRows(checked, sizes, SyncMarkedLater{}, times, rows);
    }
    const ListedSizes sizes{checked.stsz};
    if (!checked.syncListed) return FillRows(checked, sizes, EverySampleSync{}, times, rows);
    if (checked.syncAscending) return FillRows(checked, sizes, ListedSync(checked), times, rows);
    return FillRows(checked, sizes, SyncMarkedLater{}, times, rows);
  };
  const std::uint32_t largest = factor == kUnitFactor ? fill(MediaTimes{}) : fill(ScaledTimes{factor});
  if (checked.syncListed && !checked.syncAscending) MarkListedSyncSamples(checked, rows);
  return largest;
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
  CheckedTables checked;
  if (!CheckTables(tables, samples, static_cast<std::uint32_t>(descriptions.size()), &checked)) return kNotAMovie;

  std::vector<Edit> edits;
  if (tables.hasElst) {
    if (!ReadEditList(tables.elst, &edits)) return kNotAMovie;
  } else {
    edits.push_back({movieDuration, 0, 0x10000});
  }
  if (const std::int16_t refused = CheckEditRates(edits, media.timeScale, movieTimeScale); refused != 0) return refused;

  SampleTable built;
  if (IsWholeMovieEdit(edits, movieDuration)) {
    // The rows stay as the tables give them, so they are laid down in movie
    // time at once; rows the builder makes are all shown.
    built.entries.reserve(samples + 1);
    built.largestSampleSize =
        FillTableRows(checked, EditFactor(edits[0], media.timeScale, movieTimeScale), built.entries);
    built.entries.push_back({movieDuration, 0, kSampleEnd, 0, 0});
    FrameCounter(built, samples).Add(samples, true);
    *table = std::move(built);
    return 0;
  }

  std::vector<SampleEntry> mediaRows;
  mediaRows.reserve(samples);
  FillTableRows(checked, kUnitFactor, mediaRows);
  EditPlan plan;
  if (const std::int16_t error = PlanEdits(mediaRows, edits, media.timeScale, movieTimeScale, movieDuration, &plan);
      error != 0) {
    return error;
  }
  built.entries.reserve(plan.rows);
  built.largestSampleSize = WriteMappedRows(mediaRows, plan, movieDuration, built.entries);
  // The media rows were all shown: only what the edits hide is not.
  FrameCounter frames(built, plan.rows - 1);
  for (const EditPiece& piece : plan.pieces) {
    if (piece.madeRow) {
      frames.Add(1, false);
    } else {
      frames.Add(piece.first - piece.from, false);
      frames.Add(piece.last - piece.first + 1, true);
    }
  }
  *table = std::move(built);
  return 0;
}

}  // namespace movielib::core::moviefile
