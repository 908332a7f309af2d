/*
 * A growable array of TListItem values kept in one memory-manager block that TList allocates on
 * first use, through IndexOf or an insertion. When full, MakeRoom doubles the capacity up to the
 * largest block the memory manager gives. Inserting and removing shift the tail with memmove, so
 * positions stay in order. Several methods are plain aliases of others.
 */
#include <cstring>

#include "lists/lists.h"

namespace {

// The largest block the memory manager hands out, in items.
constexpr std::uint32_t kMaxCapacity = kMemMaxBlockSize / sizeof(TListItem);

std::uint32_t BytesFor(std::uint32_t items) { return items * static_cast<std::uint32_t>(sizeof(TListItem)); }

}  // namespace

TList::~TList() {
  if (storage_ != 0) memFreeHandle(storage_);
}

// A capacity of 0 means the default. On failure the method returns 1 and keeps the old block. On
// success it empties the list.
std::int16_t TList::Init(std::uint32_t capacity) {
  if (capacity == 0) capacity = kDefaultCapacity;
  if (capacity > kMaxCapacity) return 1;
  const MemHandle block = memAllocHandle(BytesFor(capacity));
  if (block == 0) return 1;
  if (storage_ != 0) memFreeHandle(storage_);
  storage_ = block;
  capacity_ = capacity;
  count_ = 0;
  return 0;
}

std::uint32_t TList::Count() const { return count_; }

std::int32_t TList::Find(TListItem item) { return IndexOf(item); }

std::int32_t TList::IndexOf(TListItem item) {
  if (storage_ == 0 && Init(0) != 0) return -1;
  const TListItem* items = Items();
  for (std::uint32_t i = 0; i < count_; ++i)
    if (items[i] == item) return static_cast<std::int32_t>(i);
  return -1;
}

// An index out of range gives 0, which cannot be told apart from a stored 0.
TListItem TList::GetAt(std::uint32_t index) const { return index < count_ ? Items()[index] : 0; }

TListItem TList::Item(std::uint32_t index) const { return GetAt(index); }

std::int32_t TList::Append(TListItem item) { return InsertAt(item, count_); }

std::int32_t TList::Add(TListItem item) { return InsertAt(item, count_); }

std::int32_t TList::Insert(TListItem item, std::uint32_t index) { return InsertAt(item, index); }

// An index past the end is clamped, so inserting at 99 in a 3-item list puts the item at 3.
std::int32_t TList::InsertAt(TListItem item, std::uint32_t index) {
  if (!MakeRoom()) return -1;
  if (index > count_) index = count_;
  TListItem* items = Items();
  std::memmove(items + index + 1, items + index, BytesFor(count_ - index));
  items[index] = item;
  ++count_;
  return static_cast<std::int32_t>(index);
}

void TList::Delete(TListItem item) { Remove(item); }

void TList::Remove(TListItem item) {
  const std::int32_t index = IndexOf(item);
  if (index >= 0) RemoveAt(static_cast<std::uint32_t>(index));
}

TListItem TList::RemoveAt(std::uint32_t index) {
  if (index >= count_) return 0;
  TListItem* items = Items();
  const TListItem item = items[index];
  std::memmove(items + index, items + index + 1, BytesFor(count_ - index - 1));
  --count_;
  return item;
}

std::uint32_t TList::Capacity() const { return capacity_; }

void TList::Compact() {
  if (storage_ == 0) return;
  // Capacity changes only if the resize succeeds. Compacting an empty list leaves capacity 0,
  // which MakeRoom handles.
  if (memResizeHandle(storage_, BytesFor(count_)) == 0) capacity_ = count_;
}

TListItem* TList::Items() const { return storage_ != 0 ? static_cast<TListItem*>(memGetPointer(storage_)) : nullptr; }

bool TList::MakeRoom() {
  if (storage_ == 0) return Init(0) == 0;
  if (count_ < capacity_) return true;
  // A block compacted to nothing starts again from the default size: twice
  // nothing would never make room.
  std::uint32_t grown = capacity_ == 0 ? kDefaultCapacity : capacity_ * 2;
  // Near the cap, growth stops at kMaxCapacity. A list already at the cap cannot grow, so no room
  // is made.
  if (capacity_ > kMaxCapacity / 2) grown = kMaxCapacity;
  if (grown <= capacity_) return false;
  if (memResizeHandle(storage_, BytesFor(grown)) != 0) return false;
  capacity_ = grown;
  return true;
}
