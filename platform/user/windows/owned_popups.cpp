/*
 * Works out which shown top-level window's frame holds a window, and which visible owned pop-ups
 * draw into a given frame. FrameHostLocked climbs from each pop-up to its owner; ComposedPopupsOf
 * scans the window table for pop-ups whose climb ends at host and sorts them by creation order.
 * All but FrameHost expect State().mutex held; FrameHost takes it itself.
 */
#include "user/windows/owned_popups.h"

#include <algorithm>

namespace platform::user {

bool IsComposedPopup(const Window& record) {
  return record.parent == nullptr && record.owner != nullptr && (record.style & WS_POPUP) != 0;
}

HWND FrameHostLocked(HWND window) {
  HWND host = TopLevelOf(window);
  // Owners chain up to a window the desktop shows; the depth bounds a
  // damaged chain.
  for (int depth = 0; depth < 32; ++depth) {
    const Window* record = FindWindowRecord(host);
    // A handle with no record also ends the climb and is returned as the host.
    if (record == nullptr || !IsComposedPopup(*record)) return host;
    host = TopLevelOf(record->owner);
  }
  return host;
}

std::vector<HWND> ComposedPopupsOf(HWND host) {
  std::vector<std::pair<std::uint64_t, HWND>> found;
  State().windows.ForEach([&](std::uint64_t key, const Window& record) {
    if (!IsComposedPopup(record) || record.destroying || (record.style & WS_VISIBLE) == 0) return;
    const HWND popup = ToHwnd(key);
    if (FrameHostLocked(popup) == host) found.emplace_back(record.creationOrder, popup);
  });
  // The newest lies on top.
  std::sort(found.begin(), found.end());
  std::vector<HWND> popups;
  for (const auto& [order, popup] : found) popups.push_back(popup);
  return popups;
}

HWND FrameHost(HWND window) {
  std::lock_guard lock(State().mutex);
  return FrameHostLocked(window);
}

}  // namespace platform::user
