/*
 * Keeps the pending words as a list sorted by clock time, linked by index inside one block of
 * nodes, with the free nodes chained through the same block. Insert takes a node from the free
 * chain, growing the block only when the chain is empty. MoveInto unlinks nodes from the head into
 * the ring and pushes each onto the free chain. Clear splices the whole list onto the free chain.
 */
#include "music/pending_music_events.h"

#include <cstdlib>
#include <mutex>

namespace cincore::music {
namespace {

// Clock times compare by their distance, so that the clock's wrap keeps the
// order of words a few seconds apart.
bool Later(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) > 0; }

}  // namespace

// Passing realloc a null block makes a new one, so the first Grow allocates through the same call.
const PendingBlockMemory& SystemBlockMemory() {
  static const PendingBlockMemory memory{[](void* block, std::size_t bytes) { return std::realloc(block, bytes); },
                                         [](void* block) { std::free(block); }};
  return memory;
}

PendingMusicEvents::~PendingMusicEvents() {
  if (nodes_ != nullptr) memory_->release(nodes_);
}

// A block already at kPendingNodes or more is kept; from an empty list, Grow(500) makes it.
bool PendingMusicEvents::MakeBlock() { return capacity_ >= kPendingNodes || Grow(kPendingNodes - capacity_); }

bool PendingMusicEvents::Grow(std::size_t nodes) {
  const std::size_t capacity = capacity_ + nodes;
  // Every index must fit in 32 bits and stay distinct from kNoNode, the end marker.
  if (capacity >= kNoNode) return false;
  void* block = memory_->reallocate(nodes_, capacity * sizeof(Node));
  if (block == nullptr) return false;
  nodes_ = static_cast<Node*>(block);
  // The new nodes, in order, ahead of any free ones.
  for (std::size_t i = capacity_; i < capacity; ++i)
    nodes_[i].next = i + 1 < capacity ? static_cast<std::uint32_t>(i + 1) : free_;
  // With capacity_ 500, nodes 500..549 now chain to the old free nodes, and 500 heads the chain.
  free_ = static_cast<std::uint32_t>(capacity_);
  capacity_ = capacity;
  return true;
}

void PendingMusicEvents::Insert(std::uint32_t clockMs, std::uint32_t word) {
  std::uint32_t before = kNoNode;  // the node the word follows
  for (std::uint32_t i = head_; i != kNoNode; i = nodes_[i].next) {
    const Node& node = nodes_[i];
    // The walk stops only at a strictly later node, so a word goes after those already due at its
    // time, and duplicates are looked for only among those.
    if (Later(node.clockMs, clockMs)) break;
    if (node.clockMs == clockMs && node.word == word) return;
    before = i;
  }
  if (free_ == kNoNode && !Grow(kPendingGrowth)) return;
  const std::uint32_t taken = free_;
  free_ = nodes_[taken].next;
  // The link is taken after Grow, because the block may have moved; `before` is an index and stays
  // valid.
  std::uint32_t& link = before == kNoNode ? head_ : nodes_[before].next;
  nodes_[taken] = Node{link, clockMs, word};
  link = taken;
  ++pending_;
}

void PendingMusicEvents::FlushInto(MusicEventRing& ring, std::uint32_t clockMs) { MoveInto(ring, false, clockMs); }

void PendingMusicEvents::FlushAllInto(MusicEventRing& ring) { MoveInto(ring, true, 0); }

void PendingMusicEvents::MoveInto(MusicEventRing& ring, bool all, std::uint32_t clockMs) {
  std::size_t room;
  std::size_t write;
  {
    // The lock is held only to copy the room and position; the slots are filled without it, and
    // the new write position is published at the end.
    std::lock_guard hold(ring.lock);
    room = ring.Room();
    write = ring.write;
  }
  for (; head_ != kNoNode && room > 0; --room) {
    Node& node = nodes_[head_];
    if (!all && Later(node.clockMs, clockMs)) break;
    ring.slots[write] = node.word;
    write = MusicEventRing::NextSlot(write);
    const std::uint32_t moved = head_;
    head_ = node.next;
    node.next = free_;
    free_ = moved;
    --pending_;
  }
  std::lock_guard hold(ring.lock);
  ring.write = write;
}

void PendingMusicEvents::Clear() {
  if (head_ == kNoNode) return;
  // The tail is found first so the whole list joins the free chain in one splice.
  std::uint32_t last = head_;
  while (nodes_[last].next != kNoNode) last = nodes_[last].next;
  nodes_[last].next = free_;
  free_ = head_;
  head_ = kNoNode;
  pending_ = 0;
}

}  // namespace cincore::music
