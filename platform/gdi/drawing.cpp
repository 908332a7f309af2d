// Lines and rectangles: MoveToEx, GetCurrentPositionEx, LineTo, Rectangle,
// FillRect, FrameRect.
#include <cstdlib>
#include <optional>
#include <vector>

#include "gdi/blit_engine.h"
#include "gdi/rop.h"
#include "win/kernel.h"

using namespace platform::gdi;

namespace {

// The pen as a pattern for this surface; none for the null pen.
Pattern PenPattern(const DcObject& dc, const Surface& surface) {
  // A handle not found and PS_NULL are treated alike: an empty Pattern, which callers test through
  // its none flag.
  const PenObject* pen = FindPen(dc.state.pen);
  if (pen == nullptr || pen->style == PS_NULL) return Pattern{};
  return SolidPattern(ColourToRaw(dc, surface, pen->colour));
}

void PlotPixel(const DcObject& dc, Surface& surface, int x, int y, std::uint32_t pen, std::uint8_t rop) {
  if (!InClip(dc, surface, x, y)) return;
  // The pen is the pattern operand and the source is 0, as lines have no source; the result is
  // masked to the surface's pixel width.
  surface.Put(x, y, ApplyRop3(rop, pen, 0, surface.Get(x, y)) & surface.RawMask());
}

// Device-space line from a to b, b itself left out.
void DrawLine(const DcObject& dc, Surface& surface, POINT a, POINT b) {
  const Pattern pen = PenPattern(dc, surface);
  if (pen.none) return;
  const std::uint8_t rop = Rop2ToRop3(dc.state.rop2);
  // Bresenham's algorithm with dy kept negative. For a=(0,0) and b=(3,1): dx=3, dy=-1, error=2,
  // and the pixels drawn are (0,0), (1,0), (2,1); the loop stops on reaching (3,1). When a equals
  // b nothing is drawn.
  const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int error = dx + dy;
  int x = a.x, y = a.y;
  while (x != b.x || y != b.y) {
    PlotPixel(dc, surface, x, y, pen.raw[0], rop);
    const int e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y += sy;
    }
  }
}

// A brush as FillRect takes it: a handle, or a system colour index + 1.
HBRUSH BrushArgument(HBRUSH brush, std::optional<HBRUSH>* temporary) {
  const auto value = reinterpret_cast<std::uintptr_t>(brush);
  // Values from 1 to COLOR_INFOBK+1 are system colour indices plus 1, so COLOR_BTNFACE+1 becomes a
  // solid brush of GetSysColor(COLOR_BTNFACE). Zero and larger values pass through as handles.
  if (value == 0 || value > COLOR_INFOBK + 1) return brush;
  temporary->emplace(CreateSolidBrush(GetSysColor(static_cast<int>(value - 1))));
  return **temporary;
}

// The one-pixel border of a device rectangle, each pixel in one piece only
// (so XOR-like modes do not cancel out on thin rectangles).
std::vector<RECT> Outline(const RECT& r) {
  // A rectangle one row high gets only its top edge; two rows high adds the bottom edge. The side
  // columns run from top+1 to bottom−1 and appear only from three rows up, and the right column
  // only from two columns wide. A 4×4 rectangle thus gives the top row, the bottom row, and
  // columns 0 and 3 over rows 1–2.
  std::vector<RECT> edges{{r.left, r.top, r.right, r.top + 1}};
  if (r.bottom - r.top > 1) edges.push_back({r.left, r.bottom - 1, r.right, r.bottom});
  if (r.bottom - r.top > 2) {
    edges.push_back({r.left, r.top + 1, r.left + 1, r.bottom - 1});
    if (r.right - r.left > 1) edges.push_back({r.right - 1, r.top + 1, r.right, r.bottom - 1});
  }
  return edges;
}

template <typename Fill>
int WithBrush(HDC dc, HBRUSH brush, Fill fill) {
  auto lock = LockGdi();
  const DrawTarget t = ResolveDrawTarget(dc);
  // A DC that resolves to no surface returns 0 without setting an error code; an unknown brush
  // also sets ERROR_INVALID_HANDLE.
  if (!t) return 0;
  std::optional<HBRUSH> temporary;
  const HBRUSH use = BrushArgument(brush, &temporary);
  if (FindBrush(use) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  fill(t, RealizeBrush(*t.dc, *t.surface, use));
  // A brush made from a system colour exists only for this call.
  if (temporary) DeleteObject(*temporary);
  return 1;
}

}  // namespace

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  if (context == nullptr) return FALSE;
  // The position is stored in logical coordinates; drawing converts it only when it is used.
  if (previous != nullptr) *previous = context->state.position;
  context->state.position = POINT{x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* position) {
  auto lock = LockGdi();
  const DcObject* context = FindDc(dc);
  if (context == nullptr || position == nullptr) return FALSE;
  *position = context->state.position;
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  auto lock = LockGdi();
  const DrawTarget t = ResolveDrawTarget(dc);
  if (!t) return FALSE;
  DcState& s = t.dc->state;
  // Both ends are converted to device space with the current mapping, and the endpoint itself is
  // left unpainted. The stored position becomes the logical end, so the next LineTo continues from
  // here and draws that pixel.
  DrawLine(*t.dc, *t.surface, ToDevice(s, s.position.x, s.position.y), ToDevice(s, x, y));
  s.position = POINT{x, y};
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  auto lock = LockGdi();
  const DrawTarget t = ResolveDrawTarget(dc);
  if (!t) return FALSE;
  const RECT r = ToDeviceRect(t.dc->state, RECT{left, top, right, bottom});
  if (IsEmptyRect(r)) return TRUE;
  const std::uint8_t rop = Rop2ToRop3(t.dc->state.rop2);
  const Pattern pen = PenPattern(*t.dc, *t.surface);
  // Uses the DC's ROP2 for both fill and outline, unlike FillRect and FrameRect, which always use
  // PATCOPY.
  const Pattern brush = RealizeBrush(*t.dc, *t.surface, t.dc->state.brush);
  if (pen.none) {
    // Without an outline the fill covers one pixel less on the right and
    // bottom, as on the original.
    FillDeviceRect(*t.dc, *t.surface, RECT{r.left, r.top, r.right - 1, r.bottom - 1}, brush, rop);
    return TRUE;
  }
  // With a pen, the brush fills only the inside, inset one pixel on every side. The border is then
  // drawn with the pen, each pixel exactly once.
  FillDeviceRect(*t.dc, *t.surface, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, brush, rop);
  for (const RECT& edge : Outline(r)) FillDeviceRect(*t.dc, *t.surface, edge, pen, rop);
  return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  // A null rectangle returns 0 before the lock is taken or the brush is looked up.
  if (rect == nullptr) return 0;
  return WithBrush(dc, brush, [rect](const DrawTarget& t, const Pattern& pattern) {
    FillDeviceRect(*t.dc, *t.surface, ToDeviceRect(t.dc->state, *rect), pattern, Rop3Index(PATCOPY));
  });
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (rect == nullptr) return 0;
  return WithBrush(dc, brush, [rect](const DrawTarget& t, const Pattern& pattern) {
    const RECT r = ToDeviceRect(t.dc->state, *rect);
    // An empty device rectangle draws nothing but still counts as success.
    if (IsEmptyRect(r)) return;
    for (const RECT& edge : Outline(r)) FillDeviceRect(*t.dc, *t.surface, edge, pattern, Rop3Index(PATCOPY));
  });
}
