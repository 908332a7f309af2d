// BeginPaint and EndPaint, the erasing around them, and the default
// handling of WM_PAINT and WM_ERASEBKGND.
#include <cstring>

#include "desktop/present.h"
#include "gdi/region_handles.h"
#include "user/painting/paint.h"
#include "user/painting/paint_erase.h"
#include "user/painting/paint_state.h"

namespace platform::user {

using platform::gdi::Region;

void ClipDcTo(HDC dc, const Region& area) {
  HRGN clip = platform::gdi::InsertRegion(area);
  // The temporary region handle is deleted right after it is selected.
  SelectClipRgn(dc, clip);
  DeleteObject(clip);
}

bool SendEraseBackground(HWND window, HDC dc) {
  // A non-zero result from the window means it erased the background.
  return SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
}

void EraseInWindowDc(HWND window, const Region& area) {
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  ClipDcTo(dc, area);
  SendEraseBackground(window, dc);
  ReleaseDC(window, dc);
}

LRESULT DefaultPaint(HWND window) {
  PAINTSTRUCT paint;
  // BeginPaint takes the pending update, so a window that leaves WM_PAINT to this default stops
  // getting it.
  if (BeginPaint(window, &paint) != nullptr) EndPaint(window, &paint);
  return 0;
}

LRESULT DefaultEraseBackground(HWND window, HDC dc) {
  HBRUSH brush = nullptr;
  RECT client{};
  {
    std::lock_guard lock(State().mutex);
    const Window* record = FindWindowRecord(window);
    if (record == nullptr) return 0;
    brush = record->windowClass->background;
    client = ClientAreaOf(*record);
  }
  // Returning 0 tells BeginPaint the background was not erased, and fErase is then set for the
  // window.
  if (brush == nullptr || dc == nullptr) return 0;
  return FillRect(dc, &client, brush) ? 1 : 0;
}

}  // namespace platform::user

using namespace platform::user;

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (paint == nullptr) return nullptr;
  PendingUpdate update;
  {
    std::lock_guard lock(State().mutex);
    const Window* record = FindWindowOrFail(window);
    if (record == nullptr) return nullptr;
    // The client area may have shrunk since the area was invalidated.
    update = TakeUpdate(window);
    update.region &= Region(ClientAreaOf(*record));
  }
  HDC dc = GetDC(window);
  if (dc == nullptr) return nullptr;
  // Only the update region is drawn: anything else on screen is still good.
  ClipDcTo(dc, update.region);
  std::memset(paint, 0, sizeof *paint);
  paint->hdc = dc;
  paint->rcPaint = update.region.Bounds();
  // Set only when an erase was pending and the window did not erase in answer to WM_ERASEBKGND.
  paint->fErase = update.erase && !SendEraseBackground(window, dc) ? TRUE : FALSE;
  return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  ReleaseDC(window, paint->hdc);
  HWND topLevel;
  {
    std::lock_guard lock(State().mutex);
    topLevel = TopLevelOf(window);
  }
  // After the DC is released, the window's top-level window is presented so that what was drawn
  // reaches the screen.
  if (topLevel != nullptr) platform::desktop::PresentWindow(topLevel);
  return TRUE;
}
