// The GDI objects behind handles and the table that hands them out.
//
// A handle is a key, never a pointer: a kind mark in bits 48-63, the slot's
// generation in bits 32-47 and the slot index + 1 in bits 0-31. A deleted
// handle fails its look-up instead of reaching a later object in its slot.
// All GDI state is guarded by one recursive mutex (LockGdi); GDI never calls
// out to window procedures, so holding it across a call is safe.
#pragma once

#include "platform/lock_order.h"
#include "win/kernel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "gdi/region.h"
#include "gdi/surface.h"
#include "win/gdi.h"

namespace platform::gdi {

enum class ObjectKind {
  Pen = OBJ_PEN,
  Brush = OBJ_BRUSH,
  Dc = OBJ_DC,
  Palette = OBJ_PAL,
  Font = OBJ_FONT,
  Bitmap = OBJ_BITMAP
};

struct GdiObject {
  explicit GdiObject(ObjectKind k) : kind(k) {}
  virtual ~GdiObject() = default;
  ObjectKind kind;
  bool stock = false;
  int selections = 0;  // DC states (current and saved) that hold it
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(ObjectKind::Bitmap) {}
  Surface surface;
  bool dibSection = false;
  BITMAPINFOHEADER header{};  // as given, for GetObjectA of a DIB section
  HDC selectedInto = nullptr;
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(ObjectKind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF colour = 0;
  int hatch = 0;
  // BS_DIBPATTERNPT: the 8 x 8 pattern, top row first, as colours (palette
  // indexes for DIB_PAL_COLORS, resolved through the DC when drawn).
  std::array<COLORREF, 64> pattern{};
  // A 32-bit pattern's byte above each pixel's colour, which 32-bit
  // surfaces keep too; 0 for other patterns.
  std::array<std::uint8_t, 64> patternTopBytes{};
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(ObjectKind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
};

struct PaletteObject : GdiObject {
  PaletteObject() : GdiObject(ObjectKind::Palette) {}
  std::vector<PALETTEENTRY> entries;
  // After realization on the palette display: the system palette index of
  // each entry. Empty while not realized.
  std::vector<std::uint8_t> systemIndex;
  std::uint64_t realizedEpoch = 0;
};

namespace text {
class RealizedFont;
}

struct FontObject : GdiObject {
  FontObject() : GdiObject(ObjectKind::Font) {}
  LOGFONTA logFont{};
  // The face and size it draws with, found on first use and shared by
  // fonts that resolve alike; made again when it is drawn through a
  // mapping that gives its logical size another size in pixels.
  std::shared_ptr<text::RealizedFont> realized;
  LONG realizedHeight = 0;
  LONG realizedWidth = 0;
  // The same made at its logical size, for where characters go.
  std::shared_ptr<text::RealizedFont> layout;
};

// Extra space SetTextJustification gives each break character; the
// remainder goes one unit at a time to the next breaks drawn.
struct Justification {
  int perBreak = 0;
  int remainder = 0;
};

// A printer DC draws into its printer's page image; an information context
// (of the display or a printer) only answers questions.
enum class DcKind { Memory, Display, Window, Information, Printer };

struct PrinterDevice;

struct DcState {
  HBITMAP bitmap = nullptr;
  HBRUSH brush = nullptr;
  HPEN pen = nullptr;
  HPALETTE palette = nullptr;
  HFONT font = nullptr;
  bool paletteBackground = false;
  int rop2 = R2_COPYPEN;
  COLORREF textColour = RGB(0, 0, 0);
  COLORREF bkColour = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;
  Justification justification;
  int stretchMode = BLACKONWHITE;
  int mapMode = MM_TEXT;
  POINT windowOrg{};
  SIZE windowExt{1, 1};
  POINT viewportOrg{};
  SIZE viewportExt{1, 1};
  POINT brushOrg{};
  POINT position{};
  // In device coordinates; none means the whole surface.
  std::optional<Region> clip;
};

struct DcObject : GdiObject {
  DcObject() : GdiObject(ObjectKind::Dc) {}
  DcKind dcKind = DcKind::Memory;
  HWND window = nullptr;
  std::shared_ptr<PrinterDevice> printer;  // printer DCs and information contexts
  DcState state;
  std::vector<DcState> saved;
};

std::unique_lock<RankedRecursiveMutex> LockGdi();

// Table operations (call with the lock held).
HGDIOBJ InsertObject(std::unique_ptr<GdiObject> object);
GdiObject* FindObject(const void* handle);
std::unique_ptr<GdiObject> RemoveObject(const void* handle);

// The object of a handle of that kind; null with ERROR_INVALID_HANDLE for
// anything else.
template <typename T>
T* Find(const void* handle, ObjectKind kind) {
  GdiObject* object = FindObject(handle);
  if (object != nullptr && object->kind == kind) return static_cast<T*>(object);
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}
inline DcObject* FindDc(HDC dc) { return Find<DcObject>(dc, ObjectKind::Dc); }
inline BitmapObject* FindBitmap(HBITMAP b) { return Find<BitmapObject>(b, ObjectKind::Bitmap); }
inline BrushObject* FindBrush(HBRUSH b) { return Find<BrushObject>(b, ObjectKind::Brush); }
inline PenObject* FindPen(HPEN p) { return Find<PenObject>(p, ObjectKind::Pen); }
inline PaletteObject* FindPalette(HPALETTE p) { return Find<PaletteObject>(p, ObjectKind::Palette); }
inline FontObject* FindFont(HFONT f) { return Find<FontObject>(f, ObjectKind::Font); }

// The 1 x 1 monochrome bitmap every new memory DC starts with.
HBITMAP DefaultBitmap();

// Counts one more (or one less) DC state holding the object; a bitmap no
// state holds is free for another DC.
void RetainObject(const void* handle);
void ReleaseObject(const void* handle);
// Counts the DC state's hold on each object it names (or releases it).
void RetainState(const DcState& state);
void ReleaseState(const DcState& state);

}  // namespace platform::gdi
