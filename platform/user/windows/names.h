// Window class names, titles and registered names compare without regard
// to case, as on the original system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "win/types.h"

namespace platform::user {

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// A key under which equal-ignoring-case names meet.
std::string FoldCase(std::string_view name);

// A class name given as a number (an atom below 0x10000) instead of a text.
inline bool IsIntegerAtom(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }
inline ATOM IntegerAtomOf(LPCSTR name) { return static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name)); }

}  // namespace platform::user
