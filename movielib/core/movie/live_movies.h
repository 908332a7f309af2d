// The live movies: the number a caller holds is a key into this table, never
// the record's address. A key is the slot's index + 1 in bits 2-15 and the
// slot's generation in bits 16-31, so its two low bits are clear (the
// open-object table tells movies from its markers that way) and a disposed
// movie's number is refused, also after another movie took its slot.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "cincore/movie_calls.h"
#include "platform/handle_table.h"
#include "platform/lock_order.h"

namespace cincore {

struct MovieRecord;

class LiveMovies {
 public:
  static constexpr std::size_t kMaxMovies = 0x3FFF;

  // The movie numbers' layout, for the layer's handle table.
  using Keys = platform::Packed32Keys<1, 2, kMaxMovies, 1, false>;

  // Keeps the record and answers its number; 0 when the table is full.
  CinMovie Add(std::unique_ptr<MovieRecord> record);
  // The record behind a live number, or null. Reads nothing at the number.
  MovieRecord* Find(CinMovie movie) const;
  // Hands the record back (null for a number that is not live).
  std::unique_ptr<MovieRecord> Remove(CinMovie movie);
  std::size_t size() const;
  // With no movie live, gives the slots' memory back (the library's last
  // use has ended); numbers handed out before may then come again.
  void ReleaseSpareStorage();

 private:
  mutable platform::RankedMutex mutex_{platform::LockRank::kLiveMovies};
  platform::HandleTable<MovieRecord, 0, std::unique_ptr<MovieRecord>, Keys> table_;
  std::size_t live_ = 0;
};

LiveMovies& TheLiveMovies();

}  // namespace cincore
