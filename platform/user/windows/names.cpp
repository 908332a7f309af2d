/*
 * Compares and keys names ignoring ASCII case: Fold lowers only A to Z and leaves every other byte
 * unchanged.
 */
#include "user/windows/names.h"

#include <algorithm>

namespace platform::user {
namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // The size check comes first, since std::equal reads b for all of a's length.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

std::string FoldCase(std::string_view name) {
  std::string folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(), Fold);
  return folded;
}

}  // namespace platform::user
