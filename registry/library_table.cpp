/*
 * Lists component files by path, matched without regard to case, and numbers each as its position
 * plus one. A file's module is loaded when it is referenced with no module held and freed when its
 * count drops to zero. Clear frees every loaded module and empties the list, so earlier numbers
 * stop resolving.
 */
#include "library_table.h"

#include <strings.h>

#include <new>

#include "ids.h"
#include "win/kernel.h"

namespace cinreg {

int LibraryTable::Find(const std::string& path) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (strcasecmp(entries_[i].path.c_str(), path.c_str()) == 0) return static_cast<int>(i);
  }
  return -1;
}

int LibraryTable::Add(const std::string& path) {
  // Refuses a new entry once the list already holds kLargestTable - 1 entries.
  if (entries_.size() + 1 >= kLargestTable) return -1;
  try {
    if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.size() + 4);
    entries_.push_back(LibraryEntry{0, path, nullptr});
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return static_cast<int>(entries_.size() - 1);
}

LibraryEntry* LibraryTable::ByNumber(int number) {
  if (number < 1 || static_cast<std::size_t>(number) > entries_.size()) return nullptr;
  return &entries_[static_cast<std::size_t>(number - 1)];
}

int LibraryTable::Reference(int index) {
  LibraryEntry& entry = entries_[static_cast<std::size_t>(index)];
  // A zero count or a missing module means the file is not loaded now: load it and start the count
  // again.
  if (entry.refCount == 0 || entry.module == nullptr) {
    entry.module = LoadLibraryA(entry.path.c_str());
    if (entry.module == nullptr) return 0;
    entry.refCount = 0;
  }
  // At INT16_MAX the reference is refused with 0, the same answer as a failed load.
  if (entry.refCount == INT16_MAX) return 0;
  ++entry.refCount;
  // Numbers are 1-based: index 0 is number 1, the form ByNumber and Release take.
  return index + 1;
}

bool LibraryTable::Release(int number) {
  LibraryEntry* entry = ByNumber(number);
  if (entry == nullptr) return false;
  // A reference nobody holds is not dropped twice.
  if (entry->refCount > 0 && --entry->refCount == 0 && entry->module != nullptr) {
    FreeLibrary(entry->module);
    entry->module = nullptr;
  }
  return true;
}

void LibraryTable::Clear() {
  for (LibraryEntry& entry : entries_) {
    if (entry.module != nullptr) FreeLibrary(entry.module);
  }
  entries_.clear();
  entries_.shrink_to_fit();
}

}  // namespace cinreg
