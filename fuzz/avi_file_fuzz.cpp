// An AVI file: headers, streams and index read, then the video stream's
// sample table and the sound stream's duration. Only the input may be read.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/moviefile/avi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace movielib::core::moviefile;
  MemoryMovieData file(std::span(data, size));
  AviContents contents;
  if (ReadAviFile(file, 0, &contents) != 0) return 0;
  SampleTable table;
  std::int32_t duration = 0;
  if (BuildAviVideoTable(contents, &table, &duration) == 0 && table.entries.size() > contents.index.size() + 1)
    __builtin_trap();
  if (AviSoundDuration(contents) < 0) __builtin_trap();
  return 0;
}
