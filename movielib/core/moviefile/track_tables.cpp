/*
 * Finds the atoms a track's loaders read inside the copied 'trak' data, then reads the fields and
 * counts of 'mdhd', 'elst' and 'stsd'. FindTrackTables walks the track's children and descends
 * into 'edts', 'mdia', 'minf' and 'stbl'. It records each atom it looks for as a span plus a found
 * flag, and the first atom of each type wins. The spans point into trackAtoms, so they last only
 * as long as that buffer. The Read functions check each count against the span's bytes before
 * indexing.
 */
#include "core/moviefile/track_tables.h"

#include "core/moviefile/atom_walk.h"
#include "core/moviefile/four_cc.h"
#include "core/moviefile/movie_file_errors.h"

namespace movielib::core::moviefile {
namespace {

// A later duplicate is ignored, even one in another 'stbl', because every walk shares the same
// TrackTables.
void Keep(AtomData& slot, bool& found, std::uint8_t* data, std::uint32_t length) {
  if (found) return;  // the first of each counts
  slot = AtomData(data, length);
  found = true;
}

bool WalkSampleTable(std::span<std::uint8_t> stbl, TrackTables& t) {
  return WalkMemoryAtoms(stbl, [&t](std::uint32_t type, std::uint8_t* data, std::uint32_t length) {
    switch (type) {
      case FourCC("stsd"): Keep(t.stsd, t.hasStsd, data, length); break;
      case FourCC("stts"): Keep(t.stts, t.hasStts, data, length); break;
      case FourCC("stss"): Keep(t.stss, t.hasStss, data, length); break;
      case FourCC("stsc"): Keep(t.stsc, t.hasStsc, data, length); break;
      case FourCC("stsz"): Keep(t.stsz, t.hasStsz, data, length); break;
      case FourCC("stco"): Keep(t.stco, t.hasStco, data, length); break;
      default: break;
    }
    return true;
  });
}

bool WalkMedia(std::span<std::uint8_t> mdia, TrackTables& t) {
  return WalkMemoryAtoms(mdia, [&t](std::uint32_t type, std::uint8_t* data, std::uint32_t length) {
    if (type == FourCC("mdhd")) Keep(t.mdhd, t.hasMdhd, data, length);
    if (type != FourCC("minf")) return true;
    return WalkMemoryAtoms(std::span(data, length), [&t](std::uint32_t inner, std::uint8_t* d, std::uint32_t n) {
      // Children other than 'stbl' return true without being walked. A failed sample-table walk
      // passes false up through both walks.
      return inner != FourCC("stbl") || WalkSampleTable(std::span(d, n), t);
    });
  });
}

}  // namespace

std::int16_t FindTrackTables(std::span<std::uint8_t> trackAtoms, TrackTables* tables) {
  // Filled locally and copied out only after the walk succeeds, so on kBadMovieAtoms *tables keeps
  // whatever it held before.
  TrackTables found;
  const bool walked =
      WalkMemoryAtoms(trackAtoms, [&found](std::uint32_t type, std::uint8_t* data, std::uint32_t length) {
        switch (type) {
          case FourCC("tkhd"):
            Keep(found.tkhd, found.hasTkhd, data, length);
            return true;
          case FourCC("mdia"):
            return WalkMedia(std::span(data, length), found);
          case FourCC("edts"):
            return WalkMemoryAtoms(std::span(data, length), [&found](std::uint32_t inner, std::uint8_t* d,
                                                                     std::uint32_t n) {
              if (inner == FourCC("elst")) Keep(found.elst, found.hasElst, d, n);
              return true;
            });
          default:
            return true;
        }
      });
  if (!walked) return kBadMovieAtoms;
  *tables = found;
  return 0;
}

bool ReadMediaHeader(AtomData mdhd, MediaHeader* header) {
  // Bytes 0 to 11 are not read. The 24-byte minimum covers the last field, quality, at bytes 22
  // and 23.
  if (mdhd.size() < 24) return false;
  header->timeScale = static_cast<std::int32_t>(platform::LoadBigEndianU32(&mdhd[12]));
  header->duration = static_cast<std::int32_t>(platform::LoadBigEndianU32(&mdhd[16]));
  header->language = platform::LoadBigEndianU16(&mdhd[20]);
  header->quality = platform::LoadBigEndianU16(&mdhd[22]);
  return true;
}

bool ReadEditList(AtomData elst, std::vector<Edit>* edits) {
  if (elst.size() < 8) return false;
  const std::uint64_t count = platform::LoadBigEndianU32(&elst[4]);
  // The count is compared against how many 12-byte entries fit after the 8-byte header, with no
  // multiplication by the count. For example, a 32-byte atom holds (32 - 8) / 12 = 2 entries, so a
  // count of 3 fails.
  if (count > (elst.size() - 8) / 12) return false;
  // Cleared only after the check, so a rejected atom leaves the earlier edits in place.
  edits->clear();
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = &elst[8 + 12 * i];
    edits->push_back({static_cast<std::int32_t>(platform::LoadBigEndianU32(entry)),
                      static_cast<std::int32_t>(platform::LoadBigEndianU32(entry + 4)),
                      static_cast<std::int32_t>(platform::LoadBigEndianU32(entry + 8))});
  }
  return true;
}

bool ReadSampleDescriptions(AtomData stsd, std::vector<AtomData>* descriptions) {
  if (stsd.size() < 8) return false;
  const std::uint32_t count = platform::LoadBigEndianU32(&stsd[4]);
  if (count > 32767) return false;
  // Once cleared, a failure later in the loop leaves the descriptions read so far.
  descriptions->clear();
  std::size_t at = 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    // This cannot underflow: each step adds a size already checked to fit, so at never passes
    // size().
    if (stsd.size() - at < 8) return false;
    const std::uint32_t size = platform::LoadBigEndianU32(&stsd[at]);
    // A size of 0 would leave at where it is, and the size field itself takes 8 bytes. For
    // example, in a 40-byte atom whose first description is 20 bytes, at moves to 28, so the
    // second description may be at most 12 bytes.
    if (size < 8 || size > stsd.size() - at) return false;
    descriptions->push_back(stsd.subspan(at, size));
    at += size;
  }
  return true;
}

}  // namespace movielib::core::moviefile
