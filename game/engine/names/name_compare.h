// The one order of names in a NAME resource's sort index: byte by byte with
// ASCII letters folded to lower case, other bytes compared as unsigned
// values. Folding to lower case puts '_' (and the other bytes between 'Z'
// and 'a') before the letters; writers and the binary search must agree.
#pragma once

namespace game {

// Negative, 0 or positive as a sorts before, with or after b.
int CompareNames(const char* a, const char* b);

}  // namespace game
