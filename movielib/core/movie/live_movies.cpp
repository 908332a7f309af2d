#include "movie/live_movies.h"

#include "movie/movie_record.h"

namespace cincore {

bool LiveMovies::Decode(CinMovie movie, std::size_t* index, std::uint16_t* generation) {
  if ((movie & 3u) != 0) return false;
  const std::uint32_t slotPlusOne = (movie & 0xFFFFu) >> 2;
  if (slotPlusOne == 0) return false;
  *index = slotPlusOne - 1;
  *generation = static_cast<std::uint16_t>(movie >> 16);
  return true;
}

CinMovie LiveMovies::Add(std::unique_ptr<MovieRecord> record) {
  std::lock_guard lock(mutex_);
  std::size_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    if (slots_.size() >= kMaxMovies) return 0;
    index = slots_.size();
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  slot.record = std::move(record);
  ++live_;
  return static_cast<CinMovie>(slot.generation) << 16 | static_cast<CinMovie>(index + 1) << 2;
}

MovieRecord* LiveMovies::Find(CinMovie movie) const {
  std::size_t index;
  std::uint16_t generation;
  if (!Decode(movie, &index, &generation)) return nullptr;
  std::lock_guard lock(mutex_);
  if (index >= slots_.size() || slots_[index].generation != generation) return nullptr;
  return slots_[index].record.get();
}

std::unique_ptr<MovieRecord> LiveMovies::Remove(CinMovie movie) {
  std::size_t index;
  std::uint16_t generation;
  if (!Decode(movie, &index, &generation)) return nullptr;
  std::lock_guard lock(mutex_);
  if (index >= slots_.size()) return nullptr;
  Slot& slot = slots_[index];
  if (slot.generation != generation || !slot.record) return nullptr;
  std::unique_ptr<MovieRecord> record = std::move(slot.record);
  // Generation 0 is never used: the number 0 means no movie.
  if (++slot.generation == 0) slot.generation = 1;
  free_.insert(free_.begin(), index);  // oldest freed slot is taken first
  --live_;
  return record;
}

std::size_t LiveMovies::size() const {
  std::lock_guard lock(mutex_);
  return live_;
}

void LiveMovies::ReleaseSpareStorage() {
  std::lock_guard lock(mutex_);
  if (live_ != 0) return;
  std::vector<Slot>().swap(slots_);
  std::vector<std::size_t>().swap(free_);
}

}  // namespace cincore
