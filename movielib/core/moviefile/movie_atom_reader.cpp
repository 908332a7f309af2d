/*
 * Reads the first 'moov' atom of a movie file into MovieAtomContents. ReadMovieAtoms walks the
 * file's top-level atoms and, on the first 'moov', hands each child to MovieAtomWalk::Visit. That
 * reads the movie header once, copies each 'trak' into memory, and keeps the colour table and
 * where the first 'udta' lies. Each track copy goes through SwapContainerAtoms and is walked in
 * memory by ReadTrack, ReadMedia and ReadDataReference, which fill a TrackFacts. Tracks are then
 * kept or dropped by data reference, preferences and flags; every kept sound track is listed,
 * while each other kind competes for one slot. The caller's contents are written only when a
 * header and at least one track were found.
 */
#include "core/moviefile/movie_atom_reader.h"

#include <algorithm>
#include <cstring>

#include "core/moviefile/atom_walk.h"
#include "core/moviefile/four_cc.h"
#include "core/moviefile/movie_file_errors.h"
#include "platform/byte_fields.h"

namespace movielib::core::moviefile {
namespace {

// Smallest atom bodies the readers accept; a shorter one fails the walk instead of being read past
// its end.
constexpr std::uint32_t kMovieHeaderBytes = 100;
constexpr std::uint32_t kTrackHeaderBytes = 84;
constexpr std::uint32_t kMediaHeaderBytes = 24;
constexpr std::uint32_t kHandlerBytes = 24;
constexpr std::uint32_t kDataReferenceBytes = 20;

// Reinterprets the big-endian bits as signed, so 0x80000000 reads as a negative value.
std::int32_t Signed32(const std::uint8_t* bytes) {
  return static_cast<std::int32_t>(platform::LoadBigEndianU32(bytes));
}

bool ReadMovieHeader(MovieData& data, std::uint32_t offset, std::uint32_t length, MovieHeaderFields* header) {
  if (length < kMovieHeaderBytes) return false;
  std::uint8_t bytes[kMovieHeaderBytes];
  // Reads only the fixed 100 bytes; any longer body is ignored.
  if (data.Read(offset, bytes, sizeof bytes) != 0) return false;
  MovieHeaderFields fields;
  // Stored times are moved onto the library's epoch by kMovieTimeShift.
  fields.creationTime = platform::LoadBigEndianU32(bytes + 4) + kMovieTimeShift;
  fields.modificationTime = platform::LoadBigEndianU32(bytes + 8) + kMovieTimeShift;
  fields.timeScale = Signed32(bytes + 12);
  fields.duration = Signed32(bytes + 16);
  fields.preferredRate = Signed32(bytes + 20);
  fields.preferredVolume = static_cast<std::int16_t>(platform::LoadBigEndianU16(bytes + 24));
  // Nine 32-bit matrix entries start at byte 36.
  for (std::size_t i = 0; i < 9; ++i) fields.matrix[i] = Signed32(bytes + 36 + 4 * i);
  fields.posterTime = Signed32(bytes + 80);
  fields.selectionStart = Signed32(bytes + 84);
  fields.selectionDuration = Signed32(bytes + 88);
  fields.currentTime = Signed32(bytes + 92);
  // A zero or negative scale fails, and `header` is written only on success.
  if (fields.timeScale <= 0) return false;
  *header = fields;
  return true;
}

// What the walk of one track finds.
struct TrackFacts {
  // Filled in piece by piece as the walks meet atoms; anything absent keeps its default.
  TrackCandidate candidate;
  bool hasHeader = false;
  // Stays false without a 'dref', so a track with no data reference counts as lying elsewhere.
  bool dataInThisFile = false;
};

bool ReadDataReference(std::span<std::uint8_t> dinf, TrackFacts& facts) {
  // Every long-enough 'dref' overwrites the flag, so the last one decides.
  return WalkMemoryAtoms(dinf, [&facts](std::uint32_t type, std::uint8_t* data, std::uint32_t length) {
    // A self-contained reference (its flags' low bit) is this file whatever
    // its type: files of today carry 'url ' references so marked.
    if (type == FourCC("dref") && length >= kDataReferenceBytes)
      facts.dataInThisFile = (platform::LoadBigEndianU32(data + 16) & 0x1) != 0;
    return true;
  });
}

bool ReadMedia(std::span<std::uint8_t> mdia, TrackFacts& facts) {
  return WalkMemoryAtoms(mdia, [&facts](std::uint32_t type, std::uint8_t* data, std::uint32_t length) {
    switch (type) {
      case FourCC("mdhd"):
        // A short media header fails the whole track, not just this atom.
        if (length < kMediaHeaderBytes) return false;
        facts.candidate.language = platform::LoadBigEndianU16(data + 20);
        facts.candidate.quality = platform::LoadBigEndianU16(data + 22);
        return true;
      case FourCC("hdlr"):
        // The component type must be 'mhlr'; any other handler makes the track unreadable.
        if (length < kHandlerBytes || platform::LoadBigEndianU32(data + 4) != FourCC("mhlr")) return false;
        facts.candidate.kind = MediaKindOfSubtype(platform::LoadBigEndianU32(data + 8));
        return true;
      case FourCC("minf"):
        // Descends into 'minf' only far enough to reach 'dinf'; its other children pass unread.
        return WalkMemoryAtoms(std::span(data, length), [&facts](std::uint32_t inner, std::uint8_t* d,
                                                                  std::uint32_t n) {
          return inner != FourCC("dinf") || ReadDataReference(std::span(d, n), facts);
        });
      default:
        return true;
    }
  });
}

// Takes its copy by value so it can move it into the candidate once walked, whether or not the
// walk succeeded.
bool ReadTrack(AtomBytes copy, TrackFacts& facts) {
  // Must run before the in-memory walk, which reads the copy's sizes.
  if (!SwapContainerAtoms(copy)) return false;
  const bool walked = WalkMemoryAtoms(copy, [&facts](std::uint32_t type, std::uint8_t* data, std::uint32_t length) {
    if (type == FourCC("tkhd")) {
      if (length < kTrackHeaderBytes) return false;
      facts.hasHeader = true;
      // Keeps the low 24 bits of the first word as the track's flags.
      facts.candidate.flags = platform::LoadBigEndianU32(data) & 0xFFFFFF;
      facts.candidate.trackId = platform::LoadBigEndianU32(data + 12);
      facts.candidate.layer = static_cast<std::int16_t>(platform::LoadBigEndianU16(data + 32));
      facts.candidate.alternateGroup = static_cast<std::int16_t>(platform::LoadBigEndianU16(data + 34));
      return true;
    }
    return type != FourCC("mdia") || ReadMedia(std::span(data, length), facts);
  });
  facts.candidate.trackAtoms = std::move(copy);
  return walked;
}

// Holds references to the source, preferences and contents, so all three must outlive the walk;
// Visit is its only entry point.
class MovieAtomWalk {
 public:
  MovieAtomWalk(MovieData& data, const SelectionPreferences& preferences, MovieAtomContents& contents)
      : data_(data), preferences_(preferences), contents_(contents) {}

  bool Visit(std::uint32_t type, std::uint32_t offset, std::uint32_t length) {
    switch (type) {
      case FourCC("mvhd"):
        // Only the first header is read; later ones are skipped.
        if (contents_.hasHeader) return true;
        if (!ReadMovieHeader(data_, offset, length, &contents_.header)) return false;
        contents_.hasHeader = true;
        return true;
      case FourCC("trak"):
        return Track(offset, length);
      case FourCC("ctab"): {
        // The whole atom body is read, then clipped to what it holds by MovieColourTableBlock.
        std::vector<std::uint8_t> ctab(length);
        if (data_.Read(offset, ctab.data(), length) != 0) return false;
        contents_.colourTable = MovieColourTableBlock(ctab);
        return true;
      }
      case FourCC("udta"):
        // Only the first 'udta' is recorded.
        if (!contents_.hasUserData) {
          contents_.hasUserData = true;
          // Offset and size are widened to cover the atom's own header.
          contents_.userDataOffset = offset - kAtomHeaderSize;
          contents_.userDataSize = length + kAtomHeaderSize;
        }
        return true;
      default:
        return true;
    }
  }

 private:
  bool Track(std::uint32_t offset, std::uint32_t length) {
    AtomBytes copy(length);
    if (data_.Read(offset, copy.data(), length) != 0) return false;
    TrackFacts facts;
    if (!ReadTrack(std::move(copy), facts)) return false;
    TrackCandidate& candidate = facts.candidate;
    // Checked before the in-movie flag, so a dropped track marks skippedTrack even when it is not
    // in the movie.
    if (!facts.dataInThisFile && preferences_.dropTracksWithDataElsewhere) {
      contents_.skippedTrack = true;
      return true;
    }
    // Tracks lacking kTrackInMovie are left out without error, even when they are enabled.
    if ((candidate.flags & kTrackInMovie) == 0) return true;
    switch (candidate.kind) {
      case MediaKind::kSound: contents_.sounds.push_back(std::move(candidate)); return true;
      case MediaKind::kVideo: Compete(contents_.video, std::move(candidate)); return true;
      case MediaKind::kText: Compete(contents_.text, std::move(candidate)); return true;
      case MediaKind::kSprite: Compete(contents_.sprite, std::move(candidate)); return true;
      case MediaKind::kMpeg: Compete(contents_.mpeg, std::move(candidate)); return true;
      case MediaKind::kMusic: Compete(contents_.music, std::move(candidate)); return true;
      // A handler subtype of no known kind drops the track.
      case MediaKind::kNone: return true;
    }
    return true;
  }

  void Compete(std::optional<TrackCandidate>& slot, TrackCandidate candidate) {
    // The first candidate of a kind fills the slot; later ones replace it only when
    // NewCandidateWins says so.
    if (!slot || NewCandidateWins(*slot, candidate, preferences_)) slot = std::move(candidate);
  }

  MovieData& data_;
  const SelectionPreferences& preferences_;
  MovieAtomContents& contents_;
};

bool AnyCandidate(const MovieAtomContents& contents) {
  return contents.video || contents.text || contents.sprite || contents.mpeg || contents.music ||
         !contents.sounds.empty();
}

}  // namespace

std::vector<std::uint8_t> MovieColourTableBlock(std::span<const std::uint8_t> ctab) {
  constexpr std::size_t kOwnHeader = 8;  // seed, flags, last index
  constexpr std::size_t kEntry = 8;
  std::size_t colours = 0;
  // Below 8 bytes no colours are kept. Example: count 2 (3 named) over 32 bytes holds 3 entries;
  // cut to 29 bytes it holds (29 - 8) / 8 = 2.
  if (ctab.size() >= kOwnHeader) {
    const auto lastIndex = static_cast<std::int16_t>(platform::LoadBigEndianU16(&ctab[6]));
    // A negative stored last index names no colours.
    const std::size_t named = lastIndex < 0 ? 0 : static_cast<std::size_t>(lastIndex) + 1;
    colours = std::min({named, (ctab.size() - kOwnHeader) / kEntry, std::size_t{kMaxMovieColours}});
  }
  // The 10-byte block header is zeroed except for its first four bytes.
  std::vector<std::uint8_t> block(10 + colours * kEntry, 0);
  std::fill_n(block.begin(), 4, 0xFF);
  // The block's own last index names exactly the colours it holds.
  const auto last = static_cast<std::uint16_t>(static_cast<int>(colours) - 1);
  platform::StoreBigEndianU16(block.data() + 8, last);
  // Entries are copied as stored from just past the atom's 8-byte header.
  if (colours > 0) std::memcpy(block.data() + 10, ctab.data() + kOwnHeader, colours * kEntry);
  return block;
}

std::int16_t ReadMovieAtoms(MovieData& data, std::uint32_t offset, const SelectionPreferences& preferences,
                            MovieAtomContents* contents) {
  std::uint32_t fileSize = 0;
  if (const std::int16_t error = data.GetSize(&fileSize); error != 0) return error;
  // Compared in this order so that fileSize - offset cannot wrap.
  if (fileSize < offset || fileSize - offset < kAtomHeaderSize) return kNotAMovie;

  MovieAtomContents found;
  found.fileSize = fileSize;
  MovieAtomWalk walk(data, preferences, found);
  bool movieRead = false;
  // The top-level walk stops at the first 'moov', so what follows it is never walked.
  const bool topWalked = WalkFileAtoms(data, offset, fileSize - offset,
                                       [&](std::uint32_t type, std::uint32_t at, std::uint32_t length) {
                                         if (type != FourCC("moov")) return true;
                                         movieRead = WalkFileAtoms(data, at, length,
                                                                   [&walk](std::uint32_t t, std::uint32_t o,
                                                                           std::uint32_t n) {
                                                                     return walk.Visit(t, o, n);
                                                                   });
                                         return false;  // only the first movie atom is read
                                       });
  // topWalked is false whenever a 'moov' is met, so movieRead then decides. With no 'moov', only a
  // failed top-level walk lands here.
  if (!topWalked && !movieRead) return kBadMovieAtoms;
  // A movie without its header has no time scale to play its tracks in.
  if (movieRead && !found.hasHeader) return kBadMovieAtoms;
  // A movie without a 'moov' also reaches this line and is refused as not a movie.
  if (!AnyCandidate(found)) return found.skippedTrack ? kDataElsewhere : kNotAMovie;
  *contents = std::move(found);
  return 0;
}

}  // namespace movielib::core::moviefile
