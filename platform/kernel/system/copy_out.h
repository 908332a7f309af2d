// Handing a text to a caller's buffer the way the Windows string calls do.
#pragma once

#include <cstring>
#include <string_view>

#include "win/types.h"

namespace platform::kernel {

// The length copied (without its zero); when the buffer is missing or too
// small, nothing is copied and the answer is the size needed, zero included,
// so callers can tell the two apart by comparing with their buffer's size.
inline DWORD CopyOutText(std::string_view text, DWORD size, LPSTR buffer) {
  if (buffer == nullptr || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return static_cast<DWORD>(text.size());
}

}  // namespace platform::kernel
