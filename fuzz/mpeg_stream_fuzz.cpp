// An MPEG-1 system stream scanned for its headers, last pack and time
// stamps, as a whole file and from a byte into it; and the same bytes as
// an 'MPEG' track's atoms, as the MPEG medium's loader reads them: where
// its streams lie and its segments mapped through its edits. Only the
// input may be read.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/moviefile/atom_walk.h"
#include "core/moviefile/mpeg_stream_scan.h"
#include "core/moviefile/mpeg_track.h"
#include "core/moviefile/track_tables.h"

namespace {

using namespace movielib::core::moviefile;

struct Segment {
  std::int32_t startTime = 0;
  std::uint32_t frameCount = 0;
  std::uint16_t flags = 0;
  std::int32_t streamOffset = 0;
  const MpegStreamPlace* stream = nullptr;
};

void LoadAsTrack(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> atoms(data, data + size);
  if (!SwapContainerAtoms(atoms)) return;
  TrackTables tables;
  if (FindTrackTables(atoms, &tables) != 0) return;
  MediaHeader header;
  if (!tables.hasMdhd || !ReadMediaHeader(tables.mdhd, &header) || header.timeScale <= 0) return;
  std::vector<MpegStreamPlace> places;
  if (PlaceMpegStreams(tables, &places) != 0) return;
  std::vector<Segment> segments;
  for (const MpegStreamPlace& place : places)
    segments.push_back({static_cast<std::int32_t>(place.start & 0x7FFFFFFF), 0, 0, 0, &place});
  segments.push_back({header.duration, 0, kMpegSegmentFinal, 0, nullptr});
  std::vector<Edit> listed;
  std::vector<MpegTimeEdit> edits;
  if (tables.hasElst && ReadEditList(tables.elst, &listed))
    for (const Edit& e : listed) edits.push_back({e.duration, e.mediaTime, e.rate});
  if (edits.empty()) edits.push_back({header.duration, 0, 0x10000});
  if (edits.size() > 64) return;
  std::int32_t movieDuration = 0;
  for (const MpegTimeEdit& e : edits) movieDuration += e.duration & 0xFFFFF;
  if (MapMpegEdits(segments, edits, header.timeScale, 600, movieDuration) == 0 &&
      (segments.empty() || (segments.back().flags & kMpegSegmentFinal) == 0))
    __builtin_trap();
}

}  // namespace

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
  LoadAsTrack(data, size);
  return 0;
}
