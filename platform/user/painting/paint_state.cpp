/*
 * Keeps each window's pending update (region, erase flag and internal paint flag) in a map keyed
 * by HWND. An entry is made on first need and dropped once it no longer needs painting, or once
 * its window is gone. The paint calls change entries with the adding, removing and flag functions;
 * BeginPaint takes one out with TakeUpdate, and the queue picks the next window to paint with
 * NextWindowToPaint. The shown callers hold State().mutex around every use. Adding area or an
 * internal paint wakes the owning thread's queue.
 */
#include "user/painting/paint_state.h"

#include <unordered_map>

namespace platform::user {
namespace {

using platform::gdi::Region;

std::unordered_map<HWND, PendingUpdate>& Updates() {
  // Allocated once and never destroyed, so the map stays usable during static destruction.
  static auto* updates = new std::unordered_map<HWND, PendingUpdate>;
  return *updates;
}

// A thread waiting for messages wakes to paint what another thread
// invalidated.
void WakeOwner(const Window& record) {
  if (ThreadQueue* queue = QueueOf(record.threadId)) Wake(*queue);
}

}  // namespace

RECT ClientAreaOf(const Window& record) {
  // The client area here is the whole window rect moved to origin 0,0: a 200 by 100 window gives
  // (0,0)-(200,100).
  return RECT{0, 0, record.rect.right - record.rect.left, record.rect.bottom - record.rect.top};
}

void AddToUpdate(HWND window, const Window& record, const Region* area, bool erase) {
  const Region client(ClientAreaOf(record));
  // Area is clipped to the client: (-5,-5)-(10,10) on a 200 by 100 client adds (0,0)-(10,10). An
  // empty result neither creates an entry nor wakes the owner.
  const Region added = area != nullptr ? Region::Intersect(*area, client) : client;
  if (added.IsEmpty()) return;
  PendingUpdate& update = Updates()[window];
  update.region |= added;
  // Once any call asks for an erase, it stays asked until cleared.
  update.erase = update.erase || erase;
  WakeOwner(record);
}

void RemoveFromUpdate(HWND window, const Region* area) {
  auto found = Updates().find(window);
  if (found == Updates().end()) return;
  PendingUpdate& update = found->second;
  if (area == nullptr) {
    update.region.SetEmpty();
  } else {
    update.region -= *area;
  }
  // With no region left, there is nothing left to erase.
  if (update.region.IsEmpty()) update.erase = false;
  if (!update.NeedsPaint()) Updates().erase(found);
}

void SetInternalPaint(HWND window, bool wanted) {
  if (wanted) {
    // Creates the entry if the window had none.
    Updates()[window].internalPaint = true;
    if (const Window* record = FindWindowRecord(window)) WakeOwner(*record);
    return;
  }
  auto found = Updates().find(window);
  if (found == Updates().end()) return;
  found->second.internalPaint = false;
  if (!found->second.NeedsPaint()) Updates().erase(found);
}

void ClearErase(HWND window) {
  auto found = Updates().find(window);
  if (found != Updates().end()) found->second.erase = false;
}

PendingUpdate UpdateOf(HWND window) {
  auto found = Updates().find(window);
  // Returns a copy; with no entry, an empty update.
  return found != Updates().end() ? found->second : PendingUpdate{};
}

PendingUpdate TakeUpdate(HWND window) {
  auto found = Updates().find(window);
  if (found == Updates().end()) return PendingUpdate{};
  PendingUpdate taken = std::move(found->second);
  Updates().erase(found);
  return taken;
}

bool IsShownWithAncestors(const Window& record) {
  // Walks up the parent chain to the top-level window; a parent whose record is not found ends the
  // walk as shown.
  for (const Window* at = &record; at != nullptr; at = FindWindowRecord(at->parent)) {
    if (!(at->style & WS_VISIBLE)) return false;
    if (at->parent == nullptr) break;
  }
  return true;
}

// A linear scan of every pending update, picking the lowest creation order among this thread's
// windows; updates of vanished windows are erased along the way.
HWND NextWindowToPaint(DWORD threadId, const MessageFilter& filter) {
  auto& updates = Updates();
  HWND chosen = nullptr;
  std::uint64_t chosenOrder = 0;
  for (auto it = updates.begin(); it != updates.end();) {
    const Window* record = FindWindowRecord(it->first);
    if (record == nullptr) {
      // Window handles are not reused, so a gone window's update just goes.
      it = updates.erase(it);
      continue;
    }
    // Parents are made before their children, so creation order paints
    // the parent first.
    if (record->threadId == threadId && !record->destroying && it->second.NeedsPaint() &&
        filter.AllowsWindow(it->first) && IsShownWithAncestors(*record) &&
        (chosen == nullptr || record->creationOrder < chosenOrder)) {
      chosen = it->first;
      chosenOrder = record->creationOrder;
    }
    ++it;
  }
  return chosen;
}

}  // namespace platform::user
