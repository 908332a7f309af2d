#include "gdi/window_surface.h"

#include <algorithm>
#include <unordered_map>

#include "gdi/display.h"
#include "gdi/gdi_objects.h"
#include "gdi/xrgb.h"
#include "win/user.h"

namespace platform::gdi {
namespace {

struct Backing {
  Surface surface;
  std::uint64_t displayGeneration = 0;
};

std::unordered_map<HWND, Backing>& Backings() {
  static std::unordered_map<HWND, Backing> backings;
  return backings;
}

}  // namespace

Surface* WindowSurface(HWND window) {
  auto& backings = Backings();
  RECT client{};
  if (window == nullptr || !IsWindow(window) || !GetClientRect(window, &client)) {
    // Window handles are never reused, so a gone window's surface is dropped.
    backings.erase(window);
    return nullptr;
  }
  const int width = std::max<LONG>(client.right - client.left, 1);
  const int height = std::max<LONG>(client.bottom - client.top, 1);
  Backing& backing = backings[window];
  if (backing.surface.width != width || backing.surface.height != height ||
      backing.displayGeneration != DisplayGeneration()) {
    backing.surface = MakeDisplaySurface(width, height);
    // Rows lie bottom-up, as in the DIBs programs draw their pictures in,
    // so that a whole-width copy of one moves as a single block of memory.
    backing.surface.bottomUp = true;
    backing.displayGeneration = DisplayGeneration();
  }
  return backing.surface.bits != nullptr ? &backing.surface : nullptr;
}

void DropWindowSurface(HWND window) {
  auto lock = LockGdi();
  Backings().erase(window);
}

bool ReadWindowPixels(HWND window, WindowPixels* out) {
  auto lock = LockGdi();
  const Surface* surface = WindowSurface(window);
  if (surface == nullptr || out == nullptr) return false;
  out->width = surface->width;
  out->height = surface->height;
  out->rgb.resize(static_cast<std::size_t>(surface->width) * surface->height);
  PaintXrgb(*surface, POINT{0, 0}, RECT{0, 0, surface->width, surface->height}, out->rgb.data(), surface->width);
  return true;
}

}  // namespace platform::gdi
