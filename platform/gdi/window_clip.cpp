/*
 * Works out the area a window's DCs may draw in and keeps one answer per window until the window
 * layout generation changes. WindowDrawArea clears the whole cache when that generation moves,
 * then fills only the missing entry. A window without clip-children, or whose client rectangle
 * cannot be read, is stored as nullopt, which reaches callers as null.
 */
#include "gdi/window_clip.h"

#include <optional>
#include <unordered_map>

#include "user/windows/child_windows.h"

namespace platform::gdi {
namespace {

// Worked out once per window for one layout of the windows: line drawing
// asks for every pixel.
struct DrawAreaCache {
  std::uint64_t layoutGeneration = 0;
  std::unordered_map<HWND, std::optional<Region>> areas;
};

DrawAreaCache& Cache() {
  static DrawAreaCache cache;
  return cache;
}

std::optional<Region> WorkOutDrawArea(HWND window) {
  if (!platform::user::ClipsChildren(window)) return std::nullopt;
  RECT client{};
  if (!GetClientRect(window, &client)) return std::nullopt;
  Region area(client);
  for (const platform::user::ChildPlacement& child : platform::user::VisibleChildrenOf(window)) area -= Region(child.rect);
  return area;
}

}  // namespace

const Region* WindowDrawArea(HWND window) {
  DrawAreaCache& cache = Cache();
  const std::uint64_t generation = platform::user::WindowLayoutGeneration();
  if (generation != cache.layoutGeneration) {
    cache.areas.clear();
    cache.layoutGeneration = generation;
  }
  auto found = cache.areas.find(window);
  if (found == cache.areas.end()) found = cache.areas.emplace(window, WorkOutDrawArea(window)).first;
  // The pointer leads into the cached map entry, so it stays good only until a later call sees a
  // new layout generation and clears the map.
  return found->second ? &*found->second : nullptr;
}

}  // namespace platform::gdi
