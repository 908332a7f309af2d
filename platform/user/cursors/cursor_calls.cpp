// LoadCursorA, CreateCursor, DestroyCursor, SetCursor, GetCursor,
// ShowCursor, GetCursorPos and SetCursorPos.
#include <algorithm>
#include <cstring>
#include <utility>

#include "desktop/desktop.h"
#include "user/cursors/cursors.h"
#include "user/resources/module_resource_table.h"
#include "user/windows/names.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

// Larger than any cursor a desktop shows; keeps a bad size from asking
// for a huge copy.
constexpr int kMaxCursorSide = 256;

// The hot spot must fall inside the shape. For a 32x32 cursor, a hot spot of (31, 0) passes and
// (32, 0) is refused. Sides are capped at kMaxCursorSide.
bool ValidCursorGeometry(int xHotSpot, int yHotSpot, int width, int height) {
  return width > 0 && height > 0 && width <= kMaxCursorSide && height <= kMaxCursorSide && xHotSpot >= 0 &&
         yHotSpot >= 0 && xHotSpot < width && yHotSpot < height;
}

// Reads exactly `bytes` bytes from the caller's plane, so the caller must supply at least that
// many.
std::vector<std::uint8_t> CopyPlane(const void* plane, std::size_t bytes) {
  const auto* first = static_cast<const std::uint8_t*>(plane);
  return std::vector<std::uint8_t>(first, first + bytes);
}

}  // namespace
}  // namespace platform::user

using namespace platform::user;

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  // With an instance, the cursor comes from that module's resources. Without one, only
  // integer-atom names that SystemCursor knows (a nonzero key) succeed; anything else fails with
  // ERROR_RESOURCE_NAME_NOT_FOUND.
  if (instance != nullptr) return LoadModuleCursor(instance, name);
  if (name != nullptr && IsIntegerAtom(name)) {
    CursorState& state = Cursors();
    std::lock_guard lock(state.mutex);
    if (const std::uint64_t key = SystemCursor(state, IntegerAtomOf(name))) return ToHcursor(key);
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR CreateCursor(HINSTANCE, int xHotSpot, int yHotSpot, int width, int height, const void* andPlane,
                     const void* xorPlane) {
  if (andPlane == nullptr || xorPlane == nullptr || !ValidCursorGeometry(xHotSpot, yHotSpot, width, height)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto shape = std::make_shared<platform::desktop::CursorShape>();
  shape->width = width;
  shape->height = height;
  shape->hotX = xHotSpot;
  shape->hotY = yHotSpot;
  // Each plane is RowBytes per row times the height. DrawIcon reads row * RowBytes + column / 8
  // from both planes, so both need this full size.
  const std::size_t planeBytes = static_cast<std::size_t>(shape->RowBytes()) * height;
  shape->andPlane = CopyPlane(andPlane, planeBytes);
  shape->xorPlane = CopyPlane(xorPlane, planeBytes);
  CursorState& state = Cursors();
  std::lock_guard lock(state.mutex);
  // Created cursors are not shared, so DestroyCursor really removes them.
  return ToHcursor(state.cursors.Add(std::make_unique<CursorRecord>(CursorRecord{std::move(shape), false})));
}

BOOL DestroyCursor(HCURSOR cursor) {
  CursorState& state = Cursors();
  std::lock_guard lock(state.mutex);
  const CursorRecord* record = state.cursors.Find(KeyOf(cursor));
  if (record == nullptr) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  // Shared records are left in the table and still report success.
  if (record->shared) return TRUE;
  // The desktop is still showing it.
  if (state.current == KeyOf(cursor)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  state.cursors.Remove(KeyOf(cursor));
  // The desktop is told the key is gone as well, after the record leaves the table.
  platform::desktop::ForgetCursor(KeyOf(cursor));
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  CursorState& state = Cursors();
  std::lock_guard lock(state.mutex);
  // Null is accepted without a lookup and becomes the current key; any other handle must be in the
  // table.
  if (cursor != nullptr && state.cursors.Find(KeyOf(cursor)) == nullptr) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return nullptr;
  }
  const std::uint64_t previous = std::exchange(state.current, KeyOf(cursor));
  // The pointer is updated only on a change, so setting the same cursor again does nothing.
  if (previous != state.current) ShowWantedPointer(state);
  return ToHcursor(previous);
}

HCURSOR GetCursor() {
  CursorState& state = Cursors();
  std::lock_guard lock(state.mutex);
  return ToHcursor(state.current);
}

int ShowCursor(BOOL show) {
  CursorState& state = Cursors();
  std::lock_guard lock(state.mutex);
  // The count has no bounds and may go negative. Starting from 0, ShowCursor(FALSE) returns -1 and
  // a later ShowCursor(TRUE) returns 0.
  state.displayCount += show ? 1 : -1;
  ShowWantedPointer(state);
  return state.displayCount;
}

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *point = platform::desktop::CursorPosition();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // Out-of-range positions are clamped to the screen. On a 1024-pixel-wide screen, x = 2000
  // becomes 1023 and x = -5 becomes 0.
  const POINT clamped{std::clamp(x, 0, GetSystemMetrics(SM_CXSCREEN) - 1),
                      std::clamp(y, 0, GetSystemMetrics(SM_CYSCREEN) - 1)};
  platform::desktop::WarpCursor(clamped);
  return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  // The shape is held by a shared_ptr, so drawing runs outside the cursor lock and outlives the
  // record if it is destroyed meanwhile.
  std::shared_ptr<const platform::desktop::CursorShape> shape;
  {
    CursorState& state = Cursors();
    std::lock_guard lock(state.mutex);
    const CursorRecord* record = state.cursors.Find(KeyOf(icon));
    if (record == nullptr) {
      SetLastError(ERROR_INVALID_CURSOR_HANDLE);
      return FALSE;
    }
    shape = record->shape;
  }
  // A system shape has no planes here: the desktop draws it.
  if (dc == nullptr || shape->andPlane.empty()) return dc != nullptr;
  const int rowBytes = shape->RowBytes();
  for (int row = 0; row < shape->height; ++row) {
    for (int column = 0; column < shape->width; ++column) {
      // Bits run from the most significant end. Column 10 reads byte 1 of its row with mask 0x20.
      const std::size_t at = static_cast<std::size_t>(row) * rowBytes + column / 8;
      const int bit = 0x80 >> (column % 8);
      const bool masked = (shape->andPlane[at] & bit) != 0;
      const bool laid = (shape->xorPlane[at] & bit) != 0;
      // AND 1 with XOR 0 leaves the pixel. AND 0 paints white or black by the XOR bit. AND 1 with
      // XOR 1 inverts the pixel already on the screen.
      if (masked && !laid) continue;
      COLORREF colour = laid ? RGB(255, 255, 255) : RGB(0, 0, 0);
      if (masked) colour = GetPixel(dc, x + column, y + row) ^ 0x00FFFFFF;
      SetPixel(dc, x + column, y + row, colour);
    }
  }
  return TRUE;
}

// Icons share the cursor table, so the same rules apply, including the refusal for the current
// cursor.
BOOL DestroyIcon(HICON icon) { return DestroyCursor(icon); }
