// The colour table of a DIB section selected into a memory DC. Only the
// colours change: the pixels keep their values and now show the new
// colours.
#include <algorithm>

#include "gdi/dc_access.h"
#include "gdi/gdi_objects.h"
#include "win/kernel.h"

using namespace platform::gdi;

namespace {

// The table of the DC's DIB section of 8 bits or fewer; null when the DC
// holds anything else.
Surface* IndexedDibOf(HDC dc) {
  DcObject* context = FindDc(dc);
  if (context == nullptr || context->dcKind != DcKind::Memory) return nullptr;
  BitmapObject* bitmap = FindBitmap(context->state.bitmap);
  if (bitmap == nullptr || !bitmap->dibSection || bitmap->surface.bitsPerPixel > 8) return nullptr;
  return &bitmap->surface;
}

// Entries [start, start + count) that the table of a depth has room for.
UINT EntriesWithin(const Surface& surface, UINT start, UINT count) {
  const UINT size = 1u << surface.bitsPerPixel;
  return start >= size ? 0 : std::min(count, size - start);
}

}  // namespace

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours) {
  auto lock = LockGdi();
  Surface* surface = IndexedDibOf(dc);
  if (surface == nullptr || colours == nullptr) return 0;
  const UINT n = EntriesWithin(*surface, start, count);
  if (n == 0) return 0;
  // A table shorter than the depth allows (biClrUsed) grows to take them.
  if (surface->colours.size() < start + n) surface->colours.resize(start + n, RGBQUAD{0, 0, 0, 0});
  surface->NoteChange();
  for (UINT i = 0; i < n; ++i) {
    const RGBQUAD& c = colours[i];
    surface->colours[start + i] = RGBQUAD{c.rgbBlue, c.rgbGreen, c.rgbRed, 0};
  }
  return n;
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours) {
  auto lock = LockGdi();
  const Surface* surface = IndexedDibOf(dc);
  if (surface == nullptr || colours == nullptr || start >= surface->colours.size()) return 0;
  const UINT n = std::min<UINT>(count, static_cast<UINT>(surface->colours.size()) - start);
  std::copy_n(surface->colours.begin() + start, n, colours);
  return n;
}
