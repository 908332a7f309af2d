// One NAME resource: names by index, found by name through a sort index
// kept in the game's name order (names/name_compare.h).
//   count k, offsets[k] into the pool, sort index[k], pool of NUL-ended names
//
// A read-only list keeps its arrays inside the loaded resource data, which
// it owns; a writable list keeps them on the heap and can add names.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "mem/mem.h"

namespace game {

// A number never handed out before, for Stamp()s.
std::uint64_t NewStamp();

class ANameList {
 public:
  ANameList();
  ~ANameList();
  ANameList(const ANameList&) = delete;
  ANameList& operator=(const ANameList&) = delete;

  // Releases the resource data or the heap arrays; the list becomes empty
  // and writable.
  void Clear();
  // Exchanges the names (and stamps) of the two lists.
  void Swap(ANameList& other) noexcept;

  // Finds NAME id along the open archives and takes its data. Returns 0;
  // the resource manager's error when it cannot be found or loaded;
  // kGameErrDamaged (reported) when its count, offsets or sort index do not
  // fit the data; kGameErrNoMemory when a writable copy cannot be made. The
  // list is empty after any failure.
  std::uint16_t Load(std::uint16_t id, bool readOnly);
  // Takes a handle holding NAME data (the list owns it afterwards, also on
  // failure); the results are Load's.
  std::uint16_t LoadData(MemHandle data, bool readOnly);
  // Adds NAME id to the current archive holding this list.
  std::uint16_t Save(std::uint16_t id) const;

  // Null for an index outside 0 .. count - 1.
  const char* Index2Name(std::int32_t index) const;
  // The name index, or -1.
  std::int16_t Find(const char* name) const;
  bool Contains(const char* name) const { return Find(name) != -1; }
  // Find; a missing name is added to a writable list (-1, reported, when
  // that fails) and is -1 for a read-only one.
  std::int16_t Name2Index(const char* name);
  // Appends the name; its index, or -1 when the list is read-only, full or
  // out of memory (the list is then unchanged).
  std::int16_t Add(const char* name);
  // Copies the arrays out of the resource data to the heap: 0, or
  // kGameErrNoMemory.
  std::uint16_t MakeWritable();

  std::int16_t Count() const { return count_; }
  bool IsReadOnly() const { return readOnly_; }
  // The name index at a position of the sort index.
  std::int16_t SortedAt(std::int32_t position) const;
  // The pool as stored: names back to back, each with its NUL.
  std::span<const char> Pool() const { return pool_; }
  // Changes whenever the list's names change (load, clear, add) and is
  // never the same for two lists, so that what was looked up in it can be
  // kept while the stamp stays.
  std::uint64_t Stamp() const { return stamp_; }

 private:
  const char* NameAt(std::uint16_t index) const { return pool_.data() + offsets_[index]; }
  void ViewHeapArrays();

  bool readOnly_ = false;
  std::uint64_t stamp_;
  MemHandle data_ = 0;  // the loaded resource data while the arrays point into it
  std::int16_t count_ = 0;
  std::span<std::uint16_t> offsets_;
  std::span<std::uint16_t> sortIndex_;
  std::span<const char> pool_;
  // A writable list's arrays.
  std::vector<std::uint16_t> heapOffsets_;
  std::vector<std::uint16_t> heapSortIndex_;
  std::vector<char> heapPool_;
};

}  // namespace game
