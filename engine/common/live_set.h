// The set of live records of one kind, so that a handle is checked before it
// is read: a null, stale or foreign pointer fails the check instead of being
// dereferenced.
#pragma once

#include <mutex>
#include <unordered_set>

namespace vorlak {

class LiveSet {
 public:
  void Add(const void* record) {
    std::lock_guard lock(mutex_);
    records_.insert(record);
  }
  void Remove(const void* record) {
    std::lock_guard lock(mutex_);
    records_.erase(record);
  }
  bool Contains(const void* record) const {
    if (record == nullptr) return false;
    std::lock_guard lock(mutex_);
    return records_.contains(record);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_set<const void*> records_;
};

}  // namespace vorlak
