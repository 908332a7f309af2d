/*
 * Hands out, checks and disposes the numbers that name a movie's tracks, backed by a map of live
 * numbers keyed by owner thread and shared under its own mutex. GetTrackRef reuses a movie's
 * number for a kind when the map knows it. Otherwise, only on the owner thread, it makes a 12-byte
 * block in that thread's table, puts it at the head of movie.trackRefs and enters it in the map.
 * FindLiveTrack accepts a number only when the caller's table holds its block and the map has it
 * for the calling thread. DisposeTrackRefs empties both the movie's list and its map entries.
 */
#include "movie/track_refs.h"

#include <cstring>
#include <vector>

#include "block_table.h"
#include "client_records.h"
#include "movie/movie_record.h"
#include "win/kernel.h"

namespace cincore {

void LiveTracks::Add(std::uint32_t thread, CinTrack track, LiveTrack info) {
  std::lock_guard lock(mutex_);
  tracks_[{thread, track}] = info;
}

const LiveTrack* LiveTracks::Find(std::uint32_t thread, CinTrack track) const {
  std::lock_guard lock(mutex_);
  auto it = tracks_.find({thread, track});
  return it != tracks_.end() ? &it->second : nullptr;
}

void LiveTracks::Remove(std::uint32_t thread, CinTrack track) {
  std::lock_guard lock(mutex_);
  tracks_.erase({thread, track});
}

namespace {

BlockTable* OwnerTable(const MovieRecord& movie) {
  ClientRecord* owner = movie.clientRecord;
  // The owner's table is used only while that client record still belongs to the movie's owner
  // thread. Otherwise the blocks are left alone and only the map entries go.
  if (owner == nullptr || owner->threadId.load(std::memory_order_acquire) != movie.ownerThreadId) return nullptr;
  return owner->blockHandles.get();
}

// The calling thread's block table, when it has one.
const BlockTable* CallersTable() {
  const ClientRecord* record = GetClientRecord();
  return record != nullptr ? record->blockHandles.get() : nullptr;
}

// On the owner thread: the numbers whose block the client disposed by hand.
void ForgetEndedTracks(MovieRecord& movie) {
  const BlockTable* table = CallersTable();
  std::erase_if(movie.trackRefs, [&](CinTrack track) {
    // With no table on the calling thread, every number of the movie is dropped.
    if (table != nullptr && table->Holds(track)) return false;
    TheLiveTracks().Remove(movie.ownerThreadId, track);
    return true;
  });
}

}  // namespace

CinTrack GetTrackRef(MovieRecord& movie, std::uint32_t kindIndex) {
  // Stale numbers are pruned only on the owner thread, because block numbers belong to one
  // thread's table.
  if (movie.ownerThreadId == GetCurrentThreadId()) ForgetEndedTracks(movie);
  for (CinTrack track : movie.trackRefs) {
    const LiveTrack* live = TheLiveTracks().Find(movie.ownerThreadId, track);
    if (live != nullptr && live->kindIndex == kindIndex) return track;
  }
  // Made on the owner thread (every caller has validated the movie): its
  // own table now, whichever record it holds since the movie was made.
  if (movie.ownerThreadId != GetCurrentThreadId()) return 0;
  BlockTable* table = OwnBlockTable(GetClientRecord());
  if (table == nullptr) return 0;
  const BlockHandle track = table->New(12);
  if (track == 0) return 0;
  // The block is locked before the three words are written through its pointer.
  table->Lock(track);
  if (auto* block = static_cast<std::uint32_t*>(table->Pointer(track))) {
    block[0] = movie.self;
    block[1] = kindIndex;
    // The third word links to the previous head of the chain, or holds 0 for the first number.
    block[2] = movie.trackRefs.empty() ? 0 : movie.trackRefs.front();
  }
  movie.trackRefs.insert(movie.trackRefs.begin(), track);
  TheLiveTracks().Add(movie.ownerThreadId, track, LiveTrack{movie.self, kindIndex});
  return track;
}

const LiveTrack* FindLiveTrack(CinTrack track) {
  if (track == 0) return nullptr;
  const BlockTable* table = CallersTable();
  if (table == nullptr || !table->Holds(track)) return nullptr;
  return TheLiveTracks().Find(GetCurrentThreadId(), track);
}

void DisposeTrackRefs(MovieRecord& movie) {
  BlockTable* table = OwnerTable(movie);
  for (CinTrack track : movie.trackRefs) {
    TheLiveTracks().Remove(movie.ownerThreadId, track);
    if (table != nullptr && table->Holds(track)) table->Dispose(track);
  }
  movie.trackRefs.clear();
}

}  // namespace cincore
