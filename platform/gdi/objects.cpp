// Stock objects, SelectObject, DeleteObject and GetObjectA.
#include <cstring>

#include "gdi/dc_access.h"
#include "gdi/gdi_objects.h"
#include "gdi/region_handles.h"
#include "gdi/system_palette.h"
#include "gdi/text/font_access.h"
#include "win/kernel.h"

using namespace platform::gdi;

namespace {

// Stock objects are never removed: DeleteObject answers TRUE for them and leaves them in place.
HGDIOBJ MakeStockBrush(UINT style, COLORREF colour) {
  auto brush = std::make_unique<BrushObject>();
  brush->stock = true;
  brush->style = style;
  brush->colour = colour;
  return InsertObject(std::move(brush));
}

HGDIOBJ MakeStockPen(int style, COLORREF colour) {
  auto pen = std::make_unique<PenObject>();
  pen->stock = true;
  pen->style = style;
  pen->colour = colour;
  return InsertObject(std::move(pen));
}

// The default palette's entries are the static colours as they are when it is first asked for.
HGDIOBJ MakeDefaultPalette() {
  auto palette = std::make_unique<PaletteObject>();
  palette->stock = true;
  const auto statics = StaticColours();
  palette->entries.assign(statics.begin(), statics.end());
  return InsertObject(std::move(palette));
}

// Accepts the brush and pen indexes from WHITE_BRUSH to NULL_PEN, DEFAULT_PALETTE, and whatever
// indexes the text module counts as stock fonts.
bool ValidStockIndex(int index) {
  return (index >= WHITE_BRUSH && index <= NULL_PEN) || index == DEFAULT_PALETTE ||
         platform::gdi::text::IsStockFontIndex(index);
}

// With no buffer, returns the size a full answer needs; a DIB section fills a DIBSECTION only when
// size can hold one and otherwise falls back to a plain BITMAP, and bmBits is set only for DIB
// sections.
int BitmapInfo(const BitmapObject& bitmap, int size, void* buffer) {
  const Surface& s = bitmap.surface;
  BITMAP bm{0, s.width, s.height, s.stride, 1, static_cast<WORD>(s.bitsPerPixel),
            bitmap.dibSection ? s.bits : nullptr};
  if (buffer == nullptr) return bitmap.dibSection ? sizeof(DIBSECTION) : sizeof(BITMAP);
  if (bitmap.dibSection && size >= static_cast<int>(sizeof(DIBSECTION))) {
    DIBSECTION ds{};
    ds.dsBm = bm;
    ds.dsBmih = bitmap.header;
    // Worked out from the surface, not the header: a stride of 12 bytes and 5 rows give 60.
    ds.dsBmih.biSizeImage = static_cast<DWORD>(s.stride) * static_cast<DWORD>(s.height);
    // The masks are there when the section was made with them, and for a
    // 16-bit BI_RGB section, whose format is 5-5-5 masks by definition; a
    // 32-bit BI_RGB section reports none.
    if (bitmap.header.biCompression == BI_BITFIELDS ||
        (bitmap.header.biCompression == BI_RGB && s.bitsPerPixel == 16)) {
      ds.dsBitfields[0] = s.redMask;
      ds.dsBitfields[1] = s.greenMask;
      ds.dsBitfields[2] = s.blueMask;
    }
    std::memcpy(buffer, &ds, sizeof ds);
    return sizeof(DIBSECTION);
  }
  // Too small for even a BITMAP: nothing is copied and 0 is returned.
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  std::memcpy(buffer, &bm, sizeof bm);
  return sizeof(BITMAP);
}

// The same rules for a fixed-size record: a null buffer asks its size, and a short buffer gets 0.
template <typename T>
int CopyOut(const T& value, int size, void* buffer) {
  if (buffer == nullptr) return sizeof(T);
  if (size < static_cast<int>(sizeof(T))) return 0;
  std::memcpy(buffer, &value, sizeof value);
  return sizeof(T);
}

}  // namespace

// Each stock object is made on its first request, under the GDI lock, and the same handle is given
// back for every later request.
HGDIOBJ GetStockObject(int index) {
  auto lock = LockGdi();
  static HGDIOBJ stock[DEFAULT_GUI_FONT + 1] = {};
  // Indexes outside the stock set get null before the array is touched.
  if (!ValidStockIndex(index)) return nullptr;
  if (stock[index] == nullptr) {
    switch (index) {
      case WHITE_BRUSH: stock[index] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255)); break;
      case LTGRAY_BRUSH: stock[index] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192)); break;
      case GRAY_BRUSH: stock[index] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128)); break;
      case DKGRAY_BRUSH: stock[index] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64)); break;
      case BLACK_BRUSH: stock[index] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0)); break;
      case NULL_BRUSH: stock[index] = MakeStockBrush(BS_NULL, 0); break;
      case WHITE_PEN: stock[index] = MakeStockPen(PS_SOLID, RGB(255, 255, 255)); break;
      case BLACK_PEN: stock[index] = MakeStockPen(PS_SOLID, RGB(0, 0, 0)); break;
      case NULL_PEN: stock[index] = MakeStockPen(PS_NULL, 0); break;
      case DEFAULT_PALETTE: stock[index] = MakeDefaultPalette(); break;
      default: stock[index] = platform::gdi::text::MakeStockFont(index); break;
    }
  }
  return stock[index];
}

// A region is handed to the clip before the GDI lock is taken; anything else swaps one slot of the
// DC's current state and returns the handle that was in it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (IsRegionHandle(object)) {
    // A region becomes the clip; the answer is its kind, as on the original.
    const int result = SelectClipRgn(dc, static_cast<HRGN>(object));
    // The region kind SelectClipRgn answers is returned in the handle's bits, and ERROR becomes
    // HGDI_ERROR.
    return result == ERROR ? HGDI_ERROR : reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(result));
  }
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  GdiObject* target = FindObject(object);
  if (context == nullptr || target == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  DcState& state = context->state;
  HGDIOBJ previous = nullptr;
  switch (target->kind) {
    case ObjectKind::Brush:
      previous = state.brush;
      state.brush = static_cast<HBRUSH>(object);
      break;
    case ObjectKind::Pen:
      previous = state.pen;
      state.pen = static_cast<HPEN>(object);
      break;
    case ObjectKind::Font:
      previous = state.font;
      state.font = static_cast<HFONT>(object);
      break;
    case ObjectKind::Bitmap: {
      auto* bitmap = static_cast<BitmapObject*>(target);
      // Bitmaps go only into memory DCs, and into one DC at a time (the
      // shared default bitmap excepted).
      if (context->dcKind != DcKind::Memory ||
          (!bitmap->stock && bitmap->selectedInto != nullptr && bitmap->selectedInto != dc)) {
        return nullptr;
      }
      previous = state.bitmap;
      state.bitmap = static_cast<HBITMAP>(object);
      // The stock default bitmap never records a DC, so any number of memory DCs can hold it.
      if (!bitmap->stock) bitmap->selectedInto = dc;
      break;
    }
    default:
      // Palettes go through SelectPalette; DCs are not selectable.
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  // Retain comes before release, so reselecting the same object raises its count and lowers it
  // again without passing zero, and a reselected bitmap keeps its selectedInto.
  RetainObject(object);
  ReleaseObject(previous);
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (IsRegionHandle(object)) return DeleteRegionObject(object) ? TRUE : FALSE;
  auto lock = LockGdi();
  GdiObject* target = FindObject(object);
  // DC handles are refused here just like unknown ones.
  if (target == nullptr || target->kind == ObjectKind::Dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (target->stock) return TRUE;
  // An object still held by any DC state, current or saved, stays, and FALSE is returned.
  if (target->selections > 0) return FALSE;
  RemoveObject(object);
  return TRUE;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  auto lock = LockGdi();
  GdiObject* target = FindObject(object);
  if (target == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (target->kind) {
    case ObjectKind::Bitmap:
      return BitmapInfo(*static_cast<BitmapObject*>(target), size, buffer);
    case ObjectKind::Brush: {
      const auto& brush = *static_cast<BrushObject*>(target);
      return CopyOut(LOGBRUSH{brush.style, brush.colour, static_cast<ULONG_PTR>(brush.hatch)}, size, buffer);
    }
    case ObjectKind::Pen: {
      const auto& pen = *static_cast<PenObject*>(target);
      return CopyOut(LOGPEN{static_cast<UINT>(pen.style), POINT{pen.width, 0}, pen.colour}, size, buffer);
    }
    case ObjectKind::Palette: {
      // A palette answers with its entry count, as a WORD.
      const auto count = static_cast<WORD>(static_cast<PaletteObject*>(target)->entries.size());
      return CopyOut(count, size, buffer);
    }
    case ObjectKind::Font:
      return CopyOut(static_cast<FontObject*>(target)->logFont, size, buffer);
    default:
      return 0;
  }
}

DWORD GetObjectType(HGDIOBJ object) {
  auto lock = LockGdi();
  GdiObject* target = FindObject(object);
  if (target == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (target->kind == ObjectKind::Dc) {
    // Memory DCs report OBJ_MEMDC and every other DC kind reports OBJ_DC; other objects give their
    // kind, whose values are the OBJ_ constants.
    return static_cast<DcObject*>(target)->dcKind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
  }
  return static_cast<DWORD>(target->kind);
}
