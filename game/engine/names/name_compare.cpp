/*
 * Compares two NUL-ended names byte by byte as unsigned values after folding only A to Z to lower
 * case, so a name sorts before any longer name it begins.
 */
#include "names/name_compare.h"

namespace game {
namespace {

inline unsigned Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace

int CompareNames(const char* a, const char* b) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    const unsigned fx = Fold(*x);
    const unsigned fy = Fold(*y);
    if (fx != fy) return fx < fy ? -1 : 1;
    if (fx == 0) return 0;
  }
}

}  // namespace game
