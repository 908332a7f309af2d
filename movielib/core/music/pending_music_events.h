// A music medium's pending MIDI words, sorted by clock time, in a block of
// nodes made when the medium loads: inserting and moving words to the ring
// while the music keeps time allocates nothing unless the block runs out.
// Nodes link by index, so the block may move when it grows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "music/music_output.h"

namespace cincore::music {

// Where a pending list's block comes from, which tests replace. reallocate
// answers the block at its new size (moved or not, its nodes kept), or null
// with the old block left as it was.
struct PendingBlockMemory {
  void* (*reallocate)(void* block, std::size_t bytes);
  void (*release)(void* block);
};
const PendingBlockMemory& SystemBlockMemory();

inline constexpr std::size_t kPendingNodes = 500;  // the block as made
inline constexpr std::size_t kPendingGrowth = 50;  // added when no node is free

class PendingMusicEvents {
 public:
  explicit PendingMusicEvents(const PendingBlockMemory& memory = SystemBlockMemory()) : memory_(&memory) {}
  ~PendingMusicEvents();
  PendingMusicEvents(const PendingMusicEvents&) = delete;
  PendingMusicEvents& operator=(const PendingMusicEvents&) = delete;

  // Makes the block of kPendingNodes free nodes: false when it cannot be had.
  bool MakeBlock();
  // The word goes after every word due no later than clockMs; the same word
  // at the same time is kept once. With no node free the block grows by
  // kPendingGrowth nodes; when it cannot, the word is dropped and the list
  // stays as it was.
  void Insert(std::uint32_t clockMs, std::uint32_t word);
  // Moves the words due by clockMs into the ring, as far as it has room.
  void FlushInto(MusicEventRing& ring, std::uint32_t clockMs);
  // Moves every word into the ring, as far as it has room.
  void FlushAllInto(MusicEventRing& ring);
  // Every pending word dropped, its node free again.
  void Clear();
  std::size_t Size() const { return pending_; }
  std::size_t Capacity() const { return capacity_; }

 private:
  struct Node {
    std::uint32_t next;
    std::uint32_t clockMs;
    std::uint32_t word;
  };
  static constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;

  // Adds `nodes` free nodes to the block: false when it cannot grow.
  bool Grow(std::size_t nodes);
  // Moves the words from the head, those due by clockMs unless `all`, as
  // far as the ring has room; the ring's lock is held only to read where
  // the player stands and to publish what was written.
  void MoveInto(MusicEventRing& ring, bool all, std::uint32_t clockMs);

  const PendingBlockMemory* memory_;
  Node* nodes_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t pending_ = 0;
  std::uint32_t head_ = kNoNode;
  std::uint32_t free_ = kNoNode;
};

}  // namespace cincore::music
