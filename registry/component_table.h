// The registered components: records in one growing table, chained into a
// list sorted by type, subtype and manufacturer, and a free list of records
// to reuse. Records are named by index, never by address, so growing the
// table moves nothing that anyone holds.
#pragma once

#include <cstdint>
#include <vector>

#include "cinreg/component_abi.h"

namespace cinreg {

inline constexpr int kNone = -1;

struct ComponentRecord {
  int next = kNone;  // in the sorted list, or in the free list
  bool registered = false;
  ComponentDescriptor descriptor{};  // flagsMask holds the reference value
  CinReceiveEntryProc receiveCoreEntry = nullptr;
  CinReceiveEntryProc receiveRegistryEntry = nullptr;
  std::uint8_t hidden = 0;    // bit 0 while hidden
  std::uint8_t sequence = 0;  // 1 to 127 once used
  std::int16_t openCount = 0;
  int libraryIndex = kNone;  // none: registered directly, not from a file
  int indexInLibrary = kNone;
  std::uint32_t ownerThread = 0;  // 0: for everyone
};

// Whether a registered component matches a search pattern.
bool Matches(const ComponentDescriptor& pattern, const ComponentRecord& record);

class ComponentTable {
 public:
  // The record a component id names, or kNone. Hidden components resolve
  // only by their id with 256 added to the high word.
  int Resolve(std::uint32_t id) const;
  // The id that resolves to the record now.
  std::uint32_t IdOf(int index) const;

  // Takes a free record (growing by 8 when none is free), fills it from the
  // descriptor and links it in sorted order. kNone when the table cannot grow.
  // `sameKey` tells whether a record with the same three codes was there.
  int Add(const ComponentDescriptor& descriptor, bool afterItsType, bool* sameKey);
  // Unlinks a registered record, frees it and advances its sequence.
  void Remove(int index);
  // Moves a registered record to the place the given key takes.
  void Relink(int index, const ComponentDescriptor& key);

  // Along the sorted list: the first record, the one after, the first match
  // from a record on.
  int First() const { return sortedHead_; }
  int Next(int index) const { return records_[static_cast<std::size_t>(index)].next; }
  int FindMatching(const ComponentDescriptor& pattern, int from) const;

  ComponentRecord& at(int index) { return records_[static_cast<std::size_t>(index)]; }
  const ComponentRecord& at(int index) const { return records_[static_cast<std::size_t>(index)]; }
  std::size_t capacity() const { return records_.size(); }

  void Clear();

 private:
  bool Grow();
  void Unlink(int index);
  // After which record a key goes (kNone: at the head); sets *sameKey.
  int PlaceFor(const ComponentDescriptor& key, bool afterItsType, bool* sameKey) const;
  void LinkAfter(int index, int previous);

  std::vector<ComponentRecord> records_;
  int sortedHead_ = kNone;
  int freeHead_ = kNone;
};

}  // namespace cinreg
