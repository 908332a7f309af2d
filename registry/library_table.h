// The component files ever registered, by full path, with the references
// held on each while it is loaded. A library's number is its index plus 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace cinreg {

struct LibraryEntry {
  std::int16_t refCount = 0;  // 0 while the file is not loaded
  std::string path;
  HMODULE module = nullptr;
};

class LibraryTable {
 public:
  // The entry whose path equals this one without regard to case, or -1.
  int Find(const std::string& path) const;
  // Appends an entry (the table grows by 4); -1 when it cannot grow.
  int Add(const std::string& path);

  // By library number (1-based); null for a number out of range.
  LibraryEntry* ByNumber(int number);

  // Adds a reference, loading the file when it holds none: the library
  // number, or 0 when the file cannot be loaded.
  int Reference(int index);
  // Drops a reference, freeing the file at the last: false for a bad number.
  bool Release(int number);

  std::size_t size() const { return entries_.size(); }
  LibraryEntry& at(std::size_t index) { return entries_[index]; }

  // Frees every loaded file whatever its count, and forgets every entry.
  void Clear();

 private:
  std::vector<LibraryEntry> entries_;
};

}  // namespace cinreg
