// The mouse cursor: system cursors, cursors made from the engine's 16 x 16
// records, and a show level that hides the cursor while it is negative.
#include <cstring>

#include "gfx/cursor/gfx_cursor_state.h"
#include "gfx/gfx_state.h"
#include "platform/byte_fields.h"

namespace vorlak::gfx {
namespace {

constexpr int kCursorSize = 32;          // what the system cursor takes
constexpr int kRecordRows = 16;
constexpr int kPlaneRowBytes = kCursorSize / 8;
constexpr std::size_t kMaskOffset = 32;
constexpr std::size_t kHotspotOffset = 64;
constexpr std::uint16_t kMaxHotspot = 15;  // the record's pixels are 0..15

// Indexed by cursor id, so only ids 0 to 3 are system cursors.
LPCSTR const kSystemCursors[] = {IDC_ARROW, IDC_CROSS, IDC_IBEAM, IDC_WAIT};

// Makes cursor current (hidden while the level is negative), freeing the
// one it replaces when that was made from a record.
void UseCursor(HCURSOR cursor, bool isSystem) {
  CursorState& state = State().cursor;
  // While hidden, the system is given no cursor, but the cursor is still recorded, so showing it
  // again restores it.
  SetCursor(state.showLevel < 0 ? nullptr : cursor);
  // Only a cursor made from a record is destroyed. Passing the current handle again, as
  // gfxSetCursor does for a repeated record, keeps it.
  if (cursor != state.current && state.current != nullptr && !state.isSystem) DestroyCursor(state.current);
  state.current = cursor;
  state.isSystem = isSystem;
}

GfxErr MakeCursor(const GfxCursorRecord& record, HCURSOR* cursor) {
  // The hotspot is big-endian, vertical at byte 64 and horizontal at 66. The values are unsigned,
  // so only the upper bound needs checking.
  const std::uint16_t hotspotV = platform::LoadBigEndianU16(record.bytes + kHotspotOffset);
  const std::uint16_t hotspotH = platform::LoadBigEndianU16(record.bytes + kHotspotOffset + 2);
  if (hotspotV > kMaxHotspot || hotspotH > kMaxHotspot) return kGfxErrBadHotspot;
  std::uint8_t andPlane[kCursorSize * kPlaneRowBytes];
  std::uint8_t xorPlane[kCursorSize * kPlaneRowBytes];
  // Both planes start transparent (AND 1, XOR 0). Only the first 2 bytes of the first 16 rows are
  // then filled, so the rest of the 32 x 32 cursor stays clear.
  std::memset(andPlane, 0xFF, sizeof andPlane);
  std::memset(xorPlane, 0x00, sizeof xorPlane);
  for (int row = 0; row < kRecordRows; ++row) {
    for (int column = 0; column < 2; ++column) {
      const std::uint8_t data = record.bytes[row * 2 + column];
      const std::uint8_t mask = record.bytes[kMaskOffset + row * 2 + column];
      // A mask bit of 1 makes the pixel opaque: a data bit of 1 gives black and 0 gives white. For
      // example, data 0xAA with mask 0xFF gives AND 0x00 and XOR 0x55.
      andPlane[row * kPlaneRowBytes + column] = static_cast<std::uint8_t>(~mask);
      xorPlane[row * kPlaneRowBytes + column] = static_cast<std::uint8_t>(~data & mask);
    }
  }
  *cursor = CreateCursor(gOsSystemInfo.instance, hotspotH, hotspotV, kCursorSize, kCursorSize, andPlane, xorPlane);
  return *cursor == nullptr ? kGfxErrGdiFailed : 0;
}

}  // namespace

void StartCursor() {
  CursorState& state = State().cursor;
  state = CursorState{};
  state.current = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(state.current);
}

void StopCursor() {
  // Restores the level before the arrow, so the arrow is actually set. Changing to the arrow
  // destroys any record-made cursor.
  gfxSetCursorLevel(0);
  gfxSetCursorId(kGfxCursorArrow);
}

}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxErr gfxSetCursorId(std::uintptr_t id) {
  if (id >= std::size(kSystemCursors)) return SetError(kGfxErrNotSupported);
  UseCursor(LoadCursorA(nullptr, kSystemCursors[id]), true);
  return SetError(0);
}

GfxErr gfxSetCursor(const GfxCursorRecord* cursor) {
  // Pointer values below the system cursor count are taken as ids, so nullptr selects the arrow.
  const auto id = reinterpret_cast<std::uintptr_t>(cursor);
  if (id < std::size(kSystemCursors)) return gfxSetCursorId(id);
  CursorState& state = State().cursor;
  const bool sameAsLast = state.haveRecord && std::memcmp(&state.lastRecord, cursor, sizeof *cursor) == 0;
  // A repeated record reuses the current cursor only while that cursor is record-made. After a
  // system cursor, the record is made again.
  if (!state.isSystem && sameAsLast) {
    UseCursor(state.current, false);
    return SetError(0);
  }
  HCURSOR made = nullptr;
  // On failure the current cursor and the remembered record are left as they were.
  if (const GfxErr error = MakeCursor(*cursor, &made); error != 0) return SetError(error);
  state.lastRecord = *cursor;
  state.haveRecord = true;
  UseCursor(made, false);
  return SetError(0);
}

std::int16_t gfxShowCursor() {
  CursorState& state = State().cursor;
  // The system cursor is shown only when the level crosses from -1 to 0.
  if (state.showLevel == -1) {
    ShowCursor(TRUE);
    SetCursor(state.current);
  }
  SetError(0);
  return ++state.showLevel;
}

std::int16_t gfxHideCursor() {
  CursorState& state = State().cursor;
  // The system cursor is hidden only when the level crosses from 0 to -1.
  if (state.showLevel == 0) {
    ShowCursor(FALSE);
    SetCursor(nullptr);
  }
  SetError(0);
  return --state.showLevel;
}

std::int16_t gfxSetCursorLevel(std::int16_t level) {
  const std::int16_t previous = State().cursor.showLevel;
  while (State().cursor.showLevel < level) gfxShowCursor();
  while (State().cursor.showLevel > level) gfxHideCursor();
  SetError(0);
  // Returns the level from before the change. The loops move one step at a time, so the cursor
  // shows or hides at most once.
  return previous;
}

GfxErr gfxGetMouse(Point* point) {
  POINT position{};
  // A null point and a failed position query both report kGfxErrGdiFailed.
  if (point == nullptr || !GetCursorPos(&position)) return SetError(kGfxErrGdiFailed);
  point->x = static_cast<std::int16_t>(position.x);
  point->y = static_cast<std::int16_t>(position.y);
  return SetError(0);
}
