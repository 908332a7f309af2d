// InvalidateRect, InvalidateRgn, ValidateRect, ValidateRgn, GetUpdateRect,
// GetUpdateRgn, UpdateWindow and RedrawWindow.
#include <optional>
#include <vector>

#include "gdi/region_handles.h"
#include "user/painting/paint.h"
#include "user/painting/paint_erase.h"
#include "user/painting/paint_state.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

using platform::gdi::Region;

// With the mutex held: the children of window, in creation order.
std::vector<HWND> ChildrenOf(HWND window) {
  // Walks every window record; a window being destroyed is left out.
  std::vector<HWND> children;
  State().windows.ForEach([&](std::uint64_t key, const Window& record) {
    if (record.parent == window && !record.destroying) children.push_back(ToHwnd(key));
  });
  return children;
}

// The area seen from a window placed at origin inside the area's space.
std::optional<Region> Shifted(const Region* area, const RECT& placed) {
  // A null area stays null, meaning the whole window.
  if (area == nullptr) return std::nullopt;
  Region shifted = *area;
  // If the shift fails, the area becomes empty, so that window gets nothing rather than
  // everything. E.g. a child at (10,20) sees the parent's area (15,25)-(30,40) as (5,5)-(20,20).
  if (!shifted.Offset(-placed.left, -placed.top)) shifted.SetEmpty();
  return shifted;
}

// With the mutex held: applies the invalidating and validating flags to
// one window (and with RDW_ALLCHILDREN to its descendants); collects the
// windows that RDW_UPDATENOW must paint.
void ApplyRedraw(HWND window, const Region* area, UINT flags, std::vector<HWND>* touched) {
  const Window* record = FindWindowRecord(window);
  // An unknown or dying window is skipped silently here; only the window named by the caller can
  // make the call fail.
  if (record == nullptr || record->destroying) return;
  // When both flags are given, RDW_INVALIDATE wins and RDW_VALIDATE is ignored.
  if (flags & RDW_INVALIDATE) {
    AddToUpdate(window, *record, area, (flags & RDW_ERASE) != 0);
  } else if (flags & RDW_VALIDATE) {
    RemoveFromUpdate(window, area);
  }
  if (flags & RDW_INTERNALPAINT) SetInternalPaint(window, true);
  if (flags & RDW_NOINTERNALPAINT) SetInternalPaint(window, false);
  if (flags & RDW_NOERASE) ClearErase(window);
  // Every window reached is recorded, whether or not it now needs painting; UpdateWindow checks
  // that later.
  touched->push_back(window);
  // RDW_NOCHILDREN overrides RDW_ALLCHILDREN.
  if (!(flags & RDW_ALLCHILDREN) || (flags & RDW_NOCHILDREN)) return;
  for (HWND child : ChildrenOf(window)) {
    const Window* childRecord = FindWindowRecord(child);
    if (childRecord == nullptr) continue;
    // The child's rect origin is taken to be in its parent's client coordinates, so the area is
    // shifted by it into the child's own.
    const std::optional<Region> childArea = Shifted(area, childRecord->rect);
    ApplyRedraw(child, childArea ? &*childArea : nullptr, flags, touched);
  }
}

// area is in the window's client coordinates (screen coordinates for the
// desktop, window null); null means all of it.
BOOL Redraw(HWND window, const Region* area, UINT flags) {
  std::vector<HWND> touched;
  {
    std::lock_guard lock(State().mutex);
    // For the desktop, each top-level window gets the screen area shifted by its own rect.
    if (window == nullptr) {
      std::vector<std::pair<HWND, RECT>> topLevel;
      State().windows.ForEach([&](std::uint64_t key, const Window& record) {
        if (record.parent == nullptr && !record.destroying) topLevel.emplace_back(ToHwnd(key), record.rect);
      });
      for (const auto& [each, rect] : topLevel) {
        const std::optional<Region> local = Shifted(area, rect);
        ApplyRedraw(each, local ? &*local : nullptr, flags, &touched);
      }
    } else {
      if (FindWindowOrFail(window) == nullptr) return FALSE;
      ApplyRedraw(window, area, flags, &touched);
    }
  }
  // UpdateWindow takes the mutex itself and sends WM_PAINT, so it runs only after the lock above
  // is released. Windows of other threads are skipped here; they are painted through their own
  // queues once woken.
  if (flags & RDW_UPDATENOW) {
    for (HWND each : touched) {
      if (IsOwnedByCallingThread(each)) UpdateWindow(each);
    }
  }
  return TRUE;
}

BOOL RedrawRect(HWND window, const RECT* rect, UINT flags) {
  if (rect == nullptr) return Redraw(window, nullptr, flags);
  const Region area(*rect);
  return Redraw(window, &area, flags);
}

// A null handle means everywhere; a bad one fails.
BOOL RedrawRegion(HWND window, HRGN region, UINT flags) {
  if (region == nullptr) return Redraw(window, nullptr, flags);
  // A region handle that cannot be read fails the call instead of being taken as everywhere.
  const std::optional<Region> area = platform::gdi::ReadRegion(region);
  if (!area) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return Redraw(window, &*area, flags);
}

UINT EraseFlag(BOOL erase) { return erase ? RDW_ERASE : 0; }

// With erase, a pending erase is done now (and then no longer pending).
std::optional<PendingUpdate> ReadUpdate(HWND window, BOOL erase) {
  // The flag is cleared under the lock and the erasing is done after it, because erasing sends
  // WM_ERASEBKGND; once cleared, a later BeginPaint does not erase the same area again.
  PendingUpdate update;
  {
    std::lock_guard lock(State().mutex);
    if (FindWindowOrFail(window) == nullptr) return std::nullopt;
    update = UpdateOf(window);
    if (erase && update.erase) ClearErase(window);
  }
  if (erase && update.erase) EraseInWindowDc(window, update.region);
  return update;
}

}  // namespace

// Both flags together mean the window and every descendant get their whole client area with a
// pending erase.
void InvalidateForNewLook(HWND window) { Redraw(window, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN); }

}  // namespace platform::user

using namespace platform::user;

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  return RedrawRect(window, rect, RDW_INVALIDATE | EraseFlag(erase));
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase) {
  return RedrawRegion(window, region, RDW_INVALIDATE | EraseFlag(erase));
}

BOOL ValidateRect(HWND window, const RECT* rect) { return RedrawRect(window, rect, RDW_VALIDATE); }

BOOL ValidateRgn(HWND window, HRGN region) { return RedrawRegion(window, region, RDW_VALIDATE); }

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags) {
  // A region, when given, is used and rect is ignored.
  if (region != nullptr) return RedrawRegion(window, region, flags);
  return RedrawRect(window, rect, flags);
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase) {
  const std::optional<PendingUpdate> update = ReadUpdate(window, erase);
  if (!update) return FALSE;
  // rect gets the bounds even when the region is empty; the result alone tells whether anything is
  // pending.
  if (rect != nullptr) *rect = update->region.Bounds();
  return update->region.IsEmpty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND window, HRGN region, BOOL erase) {
  const std::optional<PendingUpdate> update = ReadUpdate(window, erase);
  // Fails for a bad window as well as for a region handle that cannot be written.
  if (!update || !platform::gdi::WriteRegion(region, update->region)) return ERROR;
  if (update->region.IsEmpty()) return NULLREGION;
  return update->region.IsRectangle() ? SIMPLEREGION : COMPLEXREGION;
}

BOOL UpdateWindow(HWND window) {
  bool needsPaint = false;
  {
    std::lock_guard lock(State().mutex);
    const Window* record = FindWindowOrFail(window);
    if (record == nullptr) return FALSE;
    // A window that is hidden, or has a hidden ancestor, is not painted; its update stays pending.
    needsPaint = IsShownWithAncestors(*record) && UpdateOf(window).NeedsPaint();
  }
  // Sent directly, not through the queue, so painting happens before UpdateWindow returns.
  if (needsPaint) SendMessageA(window, WM_PAINT, 0, 0);
  return TRUE;
}
