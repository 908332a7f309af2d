/*
 * Gives TSortedList its ordering and search. Order applies the stored compare function (unsigned
 * order when there is none) and flips it for descending lists; Search binary-searches with Order,
 * Add inserts at the index Search returns, and IndexOf narrows Search's hit to the exact value.
 * The compare function and direction are set only through InitSorted, which SetCompare forwards
 * to.
 */
#include "lists/lists.h"

namespace {

template <class T>
int Compare(T a, T b) {
  return a < b ? -1 : (a == b ? 0 : 1);
}

// Reduces any result to -1, 0 or 1, so Order can negate it without overflow even when a compare
// function returns INT_MIN.
int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

int CompareUnsigned(TListItem a, TListItem b) { return Compare(a, b); }

int CompareSigned(TListItem a, TListItem b) {
  // A negative number stored sign-extended is huge as unsigned; read as intptr_t, -3 orders before
  // 2.
  return Compare(static_cast<std::intptr_t>(a), static_cast<std::intptr_t>(b));
}

std::int32_t TSortedList::Find(TListItem item) { return IndexOf(item); }

std::int32_t TSortedList::IndexOf(TListItem item) {
  std::int16_t found = 0;
  const std::int32_t at = Search(item, &found);
  if (found == 0) return -1;
  // Items that compare equal sit side by side; the search met one of them,
  // and the caller asked for this one.
  const TListItem* items = Items();
  // Equal items form one run around at: scan down, then up, comparing exact values.
  for (std::int32_t i = at; i >= 0 && Order(item, items[i]) == 0; --i)
    if (items[i] == item) return i;
  for (std::uint32_t i = static_cast<std::uint32_t>(at) + 1; i < count_ && Order(item, items[i]) == 0; ++i)
    if (items[i] == item) return static_cast<std::int32_t>(i);
  return -1;
}

std::int32_t TSortedList::Append(TListItem item) { return Add(item); }

std::int32_t TSortedList::Add(TListItem item) {
  std::int16_t found = 0;
  return InsertAt(item, static_cast<std::uint32_t>(Search(item, &found)));
}

std::int16_t TSortedList::SetCompare(TCompareFunc compare, std::int16_t ascending, std::uint32_t capacity) {
  return InitSorted(compare, ascending, capacity);
}

std::int16_t TSortedList::InitSorted(TCompareFunc compare, std::int16_t ascending, std::uint32_t capacity) {
  const std::int16_t result = Init(capacity);
  compare_ = compare;
  ascending_ = ascending;
  return result;
}

std::int32_t TSortedList::Search(TListItem key, std::int16_t* found) {
  // Signed bounds: an empty list gives high = -1 and no step at all.
  std::int64_t low = 0;
  // Signed 64-bit bounds also let middle - 1 at index 0 give -1 rather than wrapping.
  std::int64_t high = static_cast<std::int64_t>(count_) - 1;
  const TListItem* items = Items();
  while (high >= low) {
    const std::int64_t middle = low + (high - low) / 2;
    const int order = Order(key, items[middle]);
    if (order == 0) {
      if (found != nullptr) *found = 1;
      return static_cast<std::int32_t>(middle);
    }
    if (order < 0) high = middle - 1;
    else low = middle + 1;
  }
  if (found != nullptr) *found = 0;
  // Trace for 10, 20, 30, 40 and key 25: middle 1 (20) sets low to 2, middle 2 (30) sets high to
  // 1, so 2 is returned.
  return static_cast<std::int32_t>(low);
}

int TSortedList::Order(TListItem a, TListItem b) const {
  const int order = Sign(compare_ != nullptr ? compare_(a, b) : CompareUnsigned(a, b));
  return ascending_ != 0 ? order : -order;
}
