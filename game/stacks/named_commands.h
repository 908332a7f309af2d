// A stack's external commands as a table of names: the entry whose name
// matches the script's (compared as the game compares names), or null, so
// the stack hands an unknown name on to VelmorStack.
#pragma once

#include <array>
#include <cstddef>

#include "names/name_compare.h"

namespace game {

template <typename Entry, std::size_t N>
const Entry* FindNamedCommand(const char* name, const std::array<Entry, N>& table) {
  if (name == nullptr) return nullptr;
  for (const Entry& entry : table) {
    if (CompareNames(name, entry.name) == 0) return &entry;
  }
  return nullptr;
}

}  // namespace game
