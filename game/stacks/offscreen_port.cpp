/*
 * Makes locked memory ports for drawing, whose owning pointer unlocks and disposes of them when
 * released.
 */
#include "offscreen_port.h"

#include "display/display.h"
#include "stack_seams.h"

namespace game {

void OffscreenPortDisposer::operator()(GfxPort* port) const {
  gfxUnlockPort(port);
  gfxDisposePort(port);
}

OffscreenPort MakeOffscreenPort(std::int16_t width, std::int16_t height, GfxErr* error, std::int16_t depth) {
  if (depth == kDisplaysBestDepth) depth = ADisplay::GetBestDepth();
  GfxPort* port = width > 0 && height > 0 ? GetStackSeams().CreateMemoryPort(width, height, depth) : nullptr;
  GfxErr failure = port == nullptr ? gfxGetError() : gfxLockPort(port);
  // A creation that fails with no recorded error, as for a zero width, still reports no memory.
  if (port == nullptr && failure == 0) failure = kGfxErrNoMemory;
  if (error != nullptr) *error = failure;
  // A port that would not lock is disposed of without being unlocked.
  if (port != nullptr && failure != 0) {
    gfxDisposePort(port);
    return nullptr;
  }
  return failure == 0 ? OffscreenPort(port) : nullptr;
}

}  // namespace game
