// An MPEG-1 system stream scanned for its headers, last pack and time
// stamps, as a whole file and from a byte into it. Only the input may be
// read.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/moviefile/mpeg_stream_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace movielib::core::moviefile;
  MemoryMovieData file(std::span(data, size));
  const auto length = static_cast<std::int64_t>(size);
  for (const std::int64_t offset : {std::int64_t{0}, std::int64_t{1}}) {
    MpegStreamFacts facts;
    for (const std::int32_t search : {2, 0}) {
      if (ScanMpegSystemStream(file, offset, length - offset, search, &facts) == 0 && facts.duration < 0)
        __builtin_trap();
    }
  }
  return 0;
}
