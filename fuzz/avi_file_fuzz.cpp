// An AVI file: headers, streams and index read, then the video stream's
// sample table and the sound stream's pieces and duration; then its sound
// loaded and played both ways. Last, the file played as a movie, its
// pictures drawn. Only the input may be read.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <span>

#include "core/moviefile/avi_reader.h"
#include "core/moviefile/avi_sound_chunks.h"
#include "movie_playing.h"
#include "sound/sound_media_loading.h"
#include "sound_playing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace movielib::core::moviefile;
  MemoryMovieData file(std::span(data, size));
  AviContents contents;
  if (ReadAviFile(file, 0, &contents) != 0) return 0;
  SampleTable table;
  std::int32_t duration = 0;
  if (BuildAviVideoTable(contents, &table, &duration) == 0 && table.entries.size() > contents.index.size() + 1)
    __builtin_trap();
  const std::int32_t soundDuration = AviSoundDuration(contents);
  if (soundDuration < 0) __builtin_trap();
  AviSoundChunks sound;
  if (BuildAviSoundChunks(contents, &sound) == 0) {
    if (sound.endTime != soundDuration) __builtin_trap();
    for (const SoundChunk& piece : sound.chunks) {
      // Every piece that is not silence lies within the file.
      if (piece.fileOffset != kSilentSoundChunk && piece.fileOffset >= size) __builtin_trap();
      if (piece.startTime < 0) __builtin_trap();
    }
  }
  const auto movie = fuzz_support::NewPlayingMovie(600, std::max(contents.duration, soundDuration));
  std::unique_ptr<cincore::SoundMedia> medium;
  std::int32_t loaded = 0;
  if (cincore::LoadAviSoundMedia(contents, movie.get(), fuzz_support::InputSoundSource(std::span(data, size)), 600,
                                 256, &medium, &loaded) == 0) {
    movie->sound.push_back(std::move(medium));
    fuzz_support::PlaySoundBothWays(*movie);
  }
  fuzz_support::PlayMovieFile(std::span(data, size));
  return 0;
}
