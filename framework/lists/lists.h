// The framework's container: an ordered array of pointer-sized items (entity
// pointers, message records, numbers) in a block of the engine's memory
// manager, and a sorted variant that keeps its items ordered by a compare
// function and finds them by binary search.
//
// Items are compared by value; a list never owns what they point to. The
// block is fetched from the memory manager at every access, so it may move
// between calls. Numbers are stored as they convert to an item: a signed
// number sign-extended, so CompareSigned orders it.
//
// The memory manager must be running while a list holds storage.
#pragma once

#include <cstdint>

#include "mem/mem.h"

using TListItem = std::uintptr_t;

template <class T>
TListItem ListItemOf(T* pointer) {
  return reinterpret_cast<TListItem>(pointer);
}
template <class T>
T* ListPointer(TListItem item) {
  return reinterpret_cast<T*>(item);
}

class TList {
 public:
  // What Init(0) allocates, and what a list whose block was compacted to
  // nothing grows back to.
  static constexpr std::uint32_t kDefaultCapacity = 5;

  TList() = default;
  virtual ~TList();
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;

  // Storage for capacity items (0 means kDefaultCapacity); count = 0. On
  // failure (1) the list keeps no storage and its capacity is unchanged.
  virtual std::int16_t Init(std::uint32_t capacity);
  virtual std::uint32_t Count() const;
  virtual std::int32_t Find(TListItem item);
  // First index holding the item, -1 when absent. Makes the storage when the
  // list has none yet.
  virtual std::int32_t IndexOf(TListItem item);
  // 0 for an index at or past the count.
  virtual TListItem GetAt(std::uint32_t index) const;
  virtual TListItem Item(std::uint32_t index) const;
  virtual std::int32_t Append(TListItem item);
  virtual std::int32_t Add(TListItem item);
  virtual std::int32_t Insert(TListItem item, std::uint32_t index);
  // The index is clamped to the count; a full list doubles its block. The
  // index the item went to, or -1 when the block could not grow (the list
  // is then unchanged).
  virtual std::int32_t InsertAt(TListItem item, std::uint32_t index);
  virtual void Delete(TListItem item);
  // Removes the item IndexOf finds; nothing when absent.
  virtual void Remove(TListItem item);
  // The item, with the later ones moved down; 0 (nothing removed) for an
  // index at or past the count.
  virtual TListItem RemoveAt(std::uint32_t index);
  virtual std::uint32_t Capacity() const;
  // Shrinks the block to the count; the only operation that shrinks it.
  virtual void Compact();

 protected:
  // The items' current address; null without storage.
  TListItem* Items() const;
  // Makes room for one more item; false when the block cannot grow.
  bool MakeRoom();

  std::int16_t growthStep_ = 10;  // kept for derived lists; growth doubles
  MemHandle storage_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t capacity_ = 0;
};

// Negative, 0 or positive as a orders before, with or after b.
using TCompareFunc = int (*)(TListItem a, TListItem b);

// -1, 0 or 1, comparing items as unsigned or as signed numbers.
int CompareUnsigned(TListItem a, TListItem b);
int CompareSigned(TListItem a, TListItem b);

class TSortedList : public TList {
 public:
  std::int32_t Find(TListItem item) override;
  // The index of this very item (not of another that only compares equal),
  // -1 when the list does not hold it.
  std::int32_t IndexOf(TListItem item) override;
  std::int32_t Append(TListItem item) override;
  // Inserts at the place Search gives, before any equal item it met.
  std::int32_t Add(TListItem item) override;

  virtual std::int16_t SetCompare(TCompareFunc compare, std::int16_t ascending, std::uint32_t capacity);
  // Init(capacity), then keeps the compare function (null orders the items
  // as unsigned numbers) and the direction.
  virtual std::int16_t InitSorted(TCompareFunc compare, std::int16_t ascending, std::uint32_t capacity);
  // Binary search: the index of an item that compares equal to key (found =
  // 1), else the index at which key keeps the order (found = 0).
  virtual std::int32_t Search(TListItem key, std::int16_t* found);

 private:
  int Order(TListItem a, TListItem b) const;

  TCompareFunc compare_ = nullptr;
  std::int16_t ascending_ = 1;
};
