// An AVI file: headers, streams and index read, then the video stream's
// sample table and the sound stream's pieces and duration. Only the input
// may be read.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/moviefile/avi_reader.h"
#include "core/moviefile/avi_sound_chunks.h"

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
  return 0;
}
