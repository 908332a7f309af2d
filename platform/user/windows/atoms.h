// The table of registered names: window class names and registered window
// messages share it, as they do on the original system. A name keeps its
// number for the life of the process.
#pragma once

#include "win/types.h"

namespace platform::user {

inline constexpr ATOM kFirstAtom = 0xC000;

// The name's number from 0xC000 up; 0 for an empty name or a full table.
ATOM AddAtom(LPCSTR name);

}  // namespace platform::user
