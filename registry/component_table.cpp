#include "component_table.h"

#include <new>

#include "ids.h"

namespace cinreg {

namespace {

constexpr std::size_t kGrowth = 8;

// Codes are ordered as signed 32-bit numbers.
int Compare(std::uint32_t a, std::uint32_t b) {
  const auto x = static_cast<std::int32_t>(a);
  const auto y = static_cast<std::int32_t>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

int CompareKeys(const ComponentDescriptor& a, const ComponentDescriptor& b) {
  if (const int c = Compare(a.type, b.type)) return c;
  if (const int c = Compare(a.subtype, b.subtype)) return c;
  return Compare(a.manufacturer, b.manufacturer);
}

std::uint16_t CheckValue(const ComponentRecord& record) {
  return static_cast<std::uint16_t>(record.hidden * 256 + record.sequence);
}

}  // namespace

bool Matches(const ComponentDescriptor& pattern, const ComponentRecord& record) {
  const ComponentDescriptor& d = record.descriptor;
  return (pattern.type == 0 || pattern.type == d.type) && (pattern.subtype == 0 || pattern.subtype == d.subtype) &&
         (pattern.manufacturer == 0 || pattern.manufacturer == d.manufacturer) &&
         (d.flags & pattern.flagsMask) == (pattern.flags & pattern.flagsMask) && (record.hidden & 1) == 0;
}

int ComponentTable::Resolve(std::uint32_t id) const {
  if (!IndexInRange(id, records_.size())) return kNone;
  const ComponentRecord& record = records_[IndexOf(id)];
  return record.registered && CheckOf(id) == CheckValue(record) ? IndexOf(id) : kNone;
}

std::uint32_t ComponentTable::IdOf(int index) const {
  return MakeNumber(static_cast<std::size_t>(index), CheckValue(at(index)));
}

bool ComponentTable::Grow() {
  const std::size_t old = records_.size();
  if (old + kGrowth > kLargestTable) return false;
  try {
    records_.resize(old + kGrowth);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The new records go in index order in front of the old free list.
  for (std::size_t i = old + kGrowth; i-- > old;) {
    records_[i].next = freeHead_;
    freeHead_ = static_cast<int>(i);
  }
  return true;
}

int ComponentTable::PlaceFor(const ComponentDescriptor& key, bool afterItsType, bool* sameKey) const {
  *sameKey = false;
  int previous = kNone;
  for (int i = sortedHead_; i != kNone; i = at(i).next) {
    const ComponentDescriptor& d = at(i).descriptor;
    if (afterItsType) {
      // After every record of its type: before the first of a greater type.
      if (Compare(d.type, key.type) > 0) break;
      if (CompareKeys(d, key) == 0) *sameKey = true;
    } else {
      const int c = CompareKeys(d, key);
      if (c == 0) {
        // Directly after the first record with an equal key.
        *sameKey = true;
        return i;
      }
      if (c > 0) break;
    }
    previous = i;
  }
  return previous;
}

void ComponentTable::LinkAfter(int index, int previous) {
  if (previous == kNone) {
    at(index).next = sortedHead_;
    sortedHead_ = index;
  } else {
    at(index).next = at(previous).next;
    at(previous).next = index;
  }
}

void ComponentTable::Unlink(int index) {
  if (sortedHead_ == index) {
    sortedHead_ = at(index).next;
  } else {
    for (int i = sortedHead_; i != kNone; i = at(i).next) {
      if (at(i).next == index) {
        at(i).next = at(index).next;
        break;
      }
    }
  }
  at(index).next = kNone;
}

int ComponentTable::Add(const ComponentDescriptor& descriptor, bool afterItsType, bool* sameKey) {
  if (freeHead_ == kNone && !Grow()) return kNone;
  const int index = freeHead_;
  ComponentRecord& record = at(index);
  freeHead_ = record.next;
  const std::uint8_t sequence = record.sequence == 0 ? 1 : record.sequence;
  record = ComponentRecord{};
  record.descriptor = descriptor;
  record.descriptor.flagsMask = 0;  // the reference value
  record.sequence = sequence;
  record.registered = true;
  LinkAfter(index, PlaceFor(descriptor, afterItsType, sameKey));
  return index;
}

void ComponentTable::Remove(int index) {
  Unlink(index);
  ComponentRecord& record = at(index);
  record.registered = false;
  record.hidden = 0;
  record.sequence = NextComponentSequence(record.sequence);
  record.next = freeHead_;
  freeHead_ = index;
}

void ComponentTable::Relink(int index, const ComponentDescriptor& key) {
  Unlink(index);
  bool sameKey = false;
  LinkAfter(index, PlaceFor(key, false, &sameKey));
}

int ComponentTable::FindMatching(const ComponentDescriptor& pattern, int from) const {
  for (int i = from; i != kNone; i = at(i).next) {
    if (Matches(pattern, at(i))) return i;
  }
  return kNone;
}

void ComponentTable::Clear() {
  records_.clear();
  records_.shrink_to_fit();
  sortedHead_ = kNone;
  freeHead_ = kNone;
}

}  // namespace cinreg
