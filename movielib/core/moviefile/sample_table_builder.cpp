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

bool FitsTime(std::int64_t time) { return time == ToTime(time); }

// Runs `lay` with the sizes the tables give: one for every sample, or one each.
template <class Lay>
std::uint32_t WithSizes(const CheckedTables& checked, Lay lay) {
  if (checked.uniformSize != 0) return lay(UniformSizes{checked.uniformSize});
  return lay(ListedSizes{checked.stsz.data() + 12});
}

// Every sample's row, with its time through `factor`, from `rows` on.
std::uint32_t LayEverySample(const CheckedTables& checked, std::int32_t factor, SampleEntry* rows) {
  return WithSizes(checked, [&](auto sizes) {
    SampleRowLayer layer(checked, sizes, rows);
    if (factor == kUnitFactor)
      layer.Lay(checked.samples, MediaTimes{}, 0);
    else
      layer.Lay(checked.samples, ScaledTimes{0, 0, factor}, 0);
    return layer.Largest();
  });
}

// Each edit shows samples after those the one before it showed, so the
// rows can be laid down in their mapped places in one walk of the samples.
bool InSampleOrder(const EditPlan& plan) {
  std::size_t next = 0;
  for (const EditPiece& piece : plan.pieces) {
    if (piece.madeRow) continue;
    if (piece.from < next) return false;
    next = piece.last + 1;
  }
  return true;
}

// The rows the plan shows but the end row, from `rows` on.
std::uint32_t LayPlannedRows(const CheckedTables& checked, const EditPlan& plan, SampleEntry* rows) {
  return WithSizes(checked, [&](auto sizes) {
    SampleRowLayer layer(checked, sizes, rows);
    const TableSamples samples(checked);
    std::size_t next = 0;
    for (const EditPiece& piece : plan.pieces) {
      const std::int32_t start = ToTime(piece.start);
      if (piece.madeRow) {
        layer.LayMadeRow(start);
        continue;
      }
      layer.Skip(piece.from - next);
      // From the sync sample before the edit's first, decoded but not shown.
      layer.Lay(piece.first - piece.from, ConstantTime{start}, kSampleNotShown);
      layer.Lay(1, ConstantTime{start}, 0);
      if (piece.factor == kUnitFactor) {
        const std::int64_t shift = piece.start - piece.mediaTime;
        if (FitsTime(shift + samples.TimeOf(piece.first)) && FitsTime(shift + samples.TimeOf(piece.last)))
          layer.Lay(piece.last - piece.first, ShiftedTimesInRange{shift}, 0);
        else
          layer.Lay(piece.last - piece.first, ShiftedTimes{shift}, 0);
      } else
        layer.Lay(piece.last - piece.first, ScaledTimes{piece.start, piece.mediaTime, piece.factor}, 0);
      next = piece.last + 1;
    }
    return layer.Largest();
  });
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
  const std::uint64_t samples = platform::LoadBigEndianU32(&tables.stsz[8]);
  const std::uint32_t uniformSize = platform::LoadBigEndianU32(&tables.stsz[4]);
  if (uniformSize != 0 && samples > fileSize / uniformSize) return kNotAMovie;
  if (samples + 1 > kMaxSampleEntries) return kNoMemory;
  CheckedTables checked;
  if (!CheckTables(tables, samples, static_cast<std::uint32_t>(descriptions.size()), &checked)) return kNotAMovie;
  // Buffers are sized from the largest sample: none can be larger than the
  // file it lies in.
  if (uniformSize == 0) {
    for (std::uint64_t i = 0; i < samples; ++i)
      if (platform::LoadBigEndianU32(&tables.stsz[12 + 4 * i]) > fileSize) return kNotAMovie;
  }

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
    built.entries.resize(samples + 1);
    built.largestSampleSize =
        LayEverySample(checked, EditFactor(edits[0], media.timeScale, movieTimeScale), built.entries.data());
    built.entries.back() = {movieDuration, 0, kSampleEnd, 0, 0};
    FrameCounter(built, samples).Add(samples, true);
    *table = std::move(built);
    return 0;
  }

  EditPlan plan;
  if (const std::int16_t error =
          PlanEdits(TableSamples(checked), edits, media.timeScale, movieTimeScale, movieDuration, &plan);
      error != 0) {
    return error;
  }
  if (InSampleOrder(plan)) {
    built.entries.resize(plan.rows);
    built.largestSampleSize = LayPlannedRows(checked, plan, built.entries.data());
    built.entries.back() = {movieDuration, 0, kSampleEnd, 0, 0};
  } else {
    // Edits that go back over samples copy their rows from the whole table.
    SampleRows mediaRows(samples);
    LayEverySample(checked, kUnitFactor, mediaRows.data());
    built.entries.reserve(plan.rows);
    built.largestSampleSize = WriteMappedRows(mediaRows, plan, movieDuration, built.entries);
  }
  // The samples' own rows are all shown: only what the edits hide is not.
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
