// A movie-atom file: its movie atom read (tracks dropped or kept when their
// data lies elsewhere), then every candidate track's tables found, its
// descriptions listed (and read as image descriptions) and its sample table built and mapped through its
// edits. Every row must lie inside the table; only the input may be read.
// The table is built again with rows laid down four at a time and one at a
// time, and must come out the same as at the processor's widest. Then the
// sound tracks are loaded and played both ways; last, the file is played as
// a movie, its pictures drawn.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/moviefile/movie_atom_reader.h"
#include "core/moviefile/sample_row_lanes.h"
#include "core/moviefile/sample_table_builder.h"
#include "imaging/decompression_session.h"
#include "movie_playing.h"
#include "sound/sound_media_loading.h"
#include "sound_playing.h"

namespace {

using namespace movielib::core::moviefile;

void BuildTrack(const TrackCandidate& candidate, const MovieAtomContents& contents) {
  const MovieHeaderFields& header = contents.header;
  std::vector<std::uint8_t> atoms(candidate.trackAtoms.begin(), candidate.trackAtoms.end());
  TrackTables tables;
  if (FindTrackTables(atoms, &tables) != 0) return;
  std::vector<AtomData> descriptions;
  if (tables.hasStsd) ReadSampleDescriptions(tables.stsd, &descriptions);
  // Each description as the video loader hands it to the imaging code,
  // which reads it within the bytes the description's atom holds.
  for (const AtomData& description : descriptions) {
    const std::vector<std::uint8_t> stored(description.begin(), description.end());
    movielib::imaging::DisposeDecompressionSession(movielib::imaging::NewDecompressionSession(stored));
  }
  SampleTable table;
  const std::int16_t built = BuildSampleTable(tables, header.timeScale, header.duration, contents.fileSize, &table);
  for (LaneWidth width : {LaneWidth::kFour, LaneWidth::kOne}) {
    LimitLanesForTesting(width);
    SampleTable narrower;
    const std::int16_t again = BuildSampleTable(tables, header.timeScale, header.duration, contents.fileSize, &narrower);
    LimitLanesForTesting(LaneWidth::kEight);
    if (again != built) __builtin_trap();
    if (built != 0) continue;
    if (narrower.entries.size() != table.entries.size() || narrower.frameCount != table.frameCount ||
        narrower.frameSummaries != table.frameSummaries || narrower.largestSampleSize != table.largestSampleSize ||
        std::memcmp(narrower.entries.data(), table.entries.data(), table.entries.size() * sizeof(SampleEntry)) != 0)
      __builtin_trap();
  }
  if (built != 0) return;
  if (table.entries.empty() || (table.entries.back().flags & kSampleEnd) == 0) __builtin_trap();
  if (table.frameCount > table.entries.size()) __builtin_trap();
}

void PlaySound(const MovieAtomContents& contents, std::span<const std::uint8_t> input) {
  const MovieHeaderFields& header = contents.header;
  if (header.timeScale <= 0) return;
  const auto movie = fuzz_support::NewPlayingMovie(header.timeScale, header.duration);
  for (const TrackCandidate& candidate : contents.sounds) {
    std::vector<std::uint8_t> atoms(candidate.trackAtoms.begin(), candidate.trackAtoms.end());
    std::unique_ptr<cincore::SoundMedia> sound;
    if (cincore::LoadSoundMedia(atoms, movie.get(), fuzz_support::InputSoundSource(input), header.timeScale, 256,
                                &sound) == 0)
      movie->sound.push_back(std::move(sound));
  }
  fuzz_support::PlaySoundBothWays(*movie);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryMovieData file(std::span(data, size));
  for (const bool dropElsewhere : {true, false}) {
    SelectionPreferences preferences;
    preferences.dropTracksWithDataElsewhere = dropElsewhere;
    MovieAtomContents contents;
    if (ReadMovieAtoms(file, 0, preferences, &contents) != 0) continue;
    for (const auto* slot : {&contents.video, &contents.text, &contents.sprite, &contents.mpeg, &contents.music})
      if (*slot) BuildTrack(**slot, contents);
    for (const TrackCandidate& sound : contents.sounds) BuildTrack(sound, contents);
    if (contents.hasUserData && std::uint64_t{contents.userDataOffset} + contents.userDataSize > size) __builtin_trap();
    if (dropElsewhere) PlaySound(contents, std::span(data, size));
  }
  fuzz_support::PlayMovieFile(std::span(data, size));
  return 0;
}
