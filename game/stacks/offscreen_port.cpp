#include "offscreen_port.h"

#include "display/display.h"

namespace game {

void OffscreenPortDisposer::operator()(GfxPort* port) const {
  gfxUnlockPort(port);
  gfxDisposePort(port);
}

OffscreenPort MakeOffscreenPort(std::int16_t width, std::int16_t height, GfxErr* error) {
  GfxPort* port = width > 0 && height > 0 ? gfxCreateMemoryPort(width, height, ADisplay::GetBestDepth(), nullptr)
                                          : nullptr;
  GfxErr failure = port == nullptr ? gfxGetError() : gfxLockPort(port);
  if (port == nullptr && failure == 0) failure = kGfxErrNoMemory;
  if (error != nullptr) *error = failure;
  if (port != nullptr && failure != 0) {
    gfxDisposePort(port);
    return nullptr;
  }
  return failure == 0 ? OffscreenPort(port) : nullptr;
}

}  // namespace game
