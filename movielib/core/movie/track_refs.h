// Track and media numbers. A track's number is a 12-byte block of its
// owner's block table holding {movie, kindIndex, next}, so that a client
// sees it as any other block of its own. The block table is a
// generation-checked handle table, and that one check is the track
// numbers' too: a number is a track while its block lives (the client may
// dispose it by hand through the block calls, and disposing the movie
// disposes it), and the generation the entry moves on to keeps an old
// number from naming whatever block, track or not, later takes the entry.
// Beside it the library keeps which live blocks are tracks, and of which
// movie and medium, in a table of its own: a number is checked by looking
// it up in both, never by reading what it points to. A medium's number is
// its track's with the low 16 bits inverted.
//
// kindIndex: bits 0-4 the media kind; bits 5 and up, for sound, the
// medium's place (from 0) in the movie's sound chain.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "cincore/movie_calls.h"
#include "movie/media_record.h"
#include "platform/lock_order.h"

namespace cincore {

struct MovieRecord;

inline constexpr std::uint32_t KindIndex(MediaKind kind, std::uint32_t soundIndex = 0) {
  return static_cast<std::uint32_t>(kind) | soundIndex << 5;
}
inline constexpr std::uint32_t KindOf(std::uint32_t kindIndex) { return kindIndex & 0x1F; }
inline constexpr std::uint32_t IndexOf(std::uint32_t kindIndex) { return kindIndex >> 5; }

inline constexpr std::uint32_t MediaRefOf(CinTrack track) { return track ^ 0xFFFFu; }
inline constexpr std::uint32_t TrackRefOf(CinMedia media) { return media ^ 0xFFFFu; }

struct LiveTrack {
  CinMovie movie = 0;
  std::uint32_t kindIndex = 0;
};

// Every live track number, by owner thread (block numbers are per thread).
class LiveTracks {
 public:
  void Add(std::uint32_t thread, CinTrack track, LiveTrack info);
  const LiveTrack* Find(std::uint32_t thread, CinTrack track) const;
  void Remove(std::uint32_t thread, CinTrack track);

 private:
  mutable platform::RankedMutex mutex_{platform::LockRank::kLiveTracks};
  std::map<std::pair<std::uint32_t, CinTrack>, LiveTrack> tracks_;
};
LiveTracks& TheLiveTracks();

// The movie's number for the track: the one it already has, else a new
// block made the head of the movie's chain. 0 when no block can be had.
// On the movie's owner thread, numbers whose block is gone are forgotten
// first.
CinTrack GetTrackRef(MovieRecord& movie, std::uint32_t kindIndex);
// The live track of the calling thread with that number (its block still
// in the caller's table), or null.
const LiveTrack* FindLiveTrack(CinTrack track);
// Disposes every track number of the movie (its blocks still there, when
// the owner's table is).
void DisposeTrackRefs(MovieRecord& movie);

}  // namespace cincore
