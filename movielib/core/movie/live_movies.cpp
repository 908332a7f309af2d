/*
 * Guards the movie handle table with one ranked mutex and keeps live_ in step with it: Add counts
 * only a nonzero number, and Remove counts only a returned record.
 */
#include "movie/live_movies.h"

#include "movie/movie_record.h"

namespace cincore {

CinMovie LiveMovies::Add(std::unique_ptr<MovieRecord> record) {
  std::lock_guard lock(mutex_);
  const auto movie = static_cast<CinMovie>(table_.Add(std::move(record)));
  if (movie != 0) ++live_;
  return movie;
}

MovieRecord* LiveMovies::Find(CinMovie movie) const {
  std::lock_guard lock(mutex_);
  return table_.Find(movie);
}

std::unique_ptr<MovieRecord> LiveMovies::Remove(CinMovie movie) {
  std::lock_guard lock(mutex_);
  std::unique_ptr<MovieRecord> record = table_.Remove(movie);
  if (record) --live_;
  return record;
}

std::size_t LiveMovies::size() const {
  std::lock_guard lock(mutex_);
  return live_;
}

void LiveMovies::ReleaseSpareStorage() {
  std::lock_guard lock(mutex_);
  if (live_ != 0) return;
  // Assigning an empty table drops every slot and its generation, so numbers handed out earlier
  // can come back.
  table_ = {};
}

}  // namespace cincore
