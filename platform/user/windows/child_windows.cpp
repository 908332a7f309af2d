/*
 * Answers the questions drawing code asks about windows from the shared window state. Each
 * function takes State().mutex only while it reads the window records, and VisibleChildrenOf does
 * its sorting after releasing the lock.
 */
#include "user/windows/child_windows.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "user/windows/user_state.h"

namespace platform::user {

std::vector<ChildPlacement> VisibleChildrenOf(HWND window) {
  std::vector<std::pair<std::uint64_t, ChildPlacement>> found;
  {
    std::lock_guard lock(State().mutex);
    // A null or unknown window yields an empty list.
    if (window == nullptr || FindWindowRecord(window) == nullptr) return {};
    // Matches only direct children that are not being destroyed and have WS_VISIBLE; each keeps
    // its creationOrder for the sort below.
    State().windows.ForEach([&](std::uint64_t key, const Window& child) {
      if (child.parent == window && !child.destroying && (child.style & WS_VISIBLE))
        found.emplace_back(child.creationOrder, ChildPlacement{ToHwnd(key), child.rect});
    });
  }
  // Earliest made first, which is the topmost child.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ChildPlacement> children;
  children.reserve(found.size());
  for (const auto& [order, child] : found) children.push_back(child);
  return children;
}

// An acquire load, so a caller that sees a new generation also sees the writes made before it was
// published.
std::uint64_t WindowLayoutGeneration() { return State().layoutGeneration.load(std::memory_order_acquire); }

bool ClipsChildren(HWND window) {
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowRecord(window);
  return record != nullptr && (record->style & WS_CLIPCHILDREN);
}

}  // namespace platform::user
