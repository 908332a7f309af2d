// A list's items in order, to compare with what a test expects.
#pragma once

#include <cstdint>
#include <vector>

#include "lists/lists.h"

namespace framework::test_support {

inline std::vector<TListItem> ItemsOf(const TList& list) {
  std::vector<TListItem> items;
  for (std::uint32_t i = 0; i < list.Count(); ++i) items.push_back(list.GetAt(i));
  return items;
}

}  // namespace framework::test_support
