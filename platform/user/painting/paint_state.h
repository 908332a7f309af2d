// Each window's update region: the part of its client area waiting to be
// painted, with whether the background should be erased first.
//
// The regions sit beside the window records and are guarded by the same
// mutex, so that the message queue can decide on WM_PAINT while it looks
// at everything else.
#pragma once

#include "gdi/region.h"
#include "user/messages/message_filter.h"
#include "user/windows/user_state.h"

namespace platform::user {

struct PendingUpdate {
  platform::gdi::Region region;  // client coordinates, inside the client area
  bool erase = false;
  bool internalPaint = false;  // WM_PAINT wanted even with nothing to update

  bool NeedsPaint() const { return !region.IsEmpty() || internalPaint; }
};

// ---- With State().mutex held -------------------------------------------
// The window's client area as a rectangle at 0, 0.
RECT ClientAreaOf(const Window& record);
// Adds area (null: the whole client area), clipped to the client area.
void AddToUpdate(HWND window, const Window& record, const platform::gdi::Region* area, bool erase);
// Takes area (null: everything) out of the update region.
void RemoveFromUpdate(HWND window, const platform::gdi::Region* area);
void SetInternalPaint(HWND window, bool wanted);
void ClearErase(HWND window);
// A copy of the window's pending update (empty when there is none).
PendingUpdate UpdateOf(HWND window);
// Hands back the pending update and leaves the window with none.
PendingUpdate TakeUpdate(HWND window);
// True when the window and all its ancestors are visible.
bool IsShownWithAncestors(const Window& record);
// The earliest made visible window of the thread that the filter allows
// and that needs painting; null when none.
HWND NextWindowToPaint(DWORD threadId, const MessageFilter& filter);

}  // namespace platform::user
