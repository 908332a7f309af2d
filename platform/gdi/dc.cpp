// Making and ending device contexts, their saved states and their simple
// attributes (colours, modes, brush origin).
#include <cctype>
#include <cstring>
#include <string_view>

#include "desktop/present.h"
#include "gdi/dc_access.h"
#include "gdi/gdi_objects.h"
#include "gdi/printer_device.h"
#include "win/kernel.h"
#include "win/user.h"

using namespace platform::gdi;

namespace {

// Every new DC starts with the stock white brush, black pen, default palette and system font.
// Memory DCs also get DefaultBitmap. RetainState holds these objects until EndDc releases them.
// Each caller in this file takes the GDI lock before calling.
HDC MakeDc(DcKind kind, HWND window) {
  auto dc = std::make_unique<DcObject>();
  dc->dcKind = kind;
  dc->window = window;
  DcState& s = dc->state;
  s.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  s.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  s.palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  s.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  if (kind == DcKind::Memory) s.bitmap = DefaultBitmap();
  RetainState(s);
  return static_cast<HDC>(InsertObject(std::move(dc)));
}

void EndDc(HDC dc) {
  // The DC leaves the table first; then every saved state and the current state release their
  // objects.
  std::unique_ptr<GdiObject> object = RemoveObject(dc);
  auto* context = static_cast<DcObject*>(object.get());
  for (const DcState& saved : context->saved) ReleaseState(saved);
  ReleaseState(context->state);
}

bool NamesDisplay(LPCSTR name) {
  if (name == nullptr) return false;
  constexpr std::string_view kDisplay = "DISPLAY";
  std::string_view n(name);
  if (n.starts_with("\\\\.\\")) n.remove_prefix(4);
  if (n.size() < kDisplay.size()) return false;
  for (std::size_t i = 0; i < kDisplay.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(n[i])) != kDisplay[i]) return false;
  }
  return true;
}

// The display, or a printer by its driver name; an information context
// takes no page image.
HDC OpenDc(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData, bool information) {
  // The printer is opened without the GDI lock held, and the lock is taken only to make and fill
  // the DC.
  if (NamesDisplay(driver) || NamesDisplay(device)) {
    auto lock = LockGdi();
    return MakeDc(information ? DcKind::Information : DcKind::Display, nullptr);
  }
  std::shared_ptr<PrinterDevice> printer =
      OpenPrinterDevice(driver, device, output, static_cast<const DEVMODEA*>(initData), !information);
  if (printer == nullptr) return nullptr;
  auto lock = LockGdi();
  HDC dc = MakeDc(information ? DcKind::Information : DcKind::Printer, nullptr);
  // FindDc runs under the same lock as MakeDc, so the new handle is still present.
  FindDc(dc)->printer = std::move(printer);
  return dc;
}

// Runs `change` on the DC's state and returns its result, or `failure`
// for a bad handle.
template <typename Result, typename Change>
Result WithDc(HDC dc, Result failure, Change change) {
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  if (context == nullptr) return failure;
  return change(*context);
}

template <typename Value>
Value Exchange(Value& field, Value value) {
  const Value previous = field;
  field = value;
  return previous;
}

}  // namespace

HDC CreateCompatibleDC(HDC dc) {
  auto lock = LockGdi();
  // A null DC is accepted; a non-null one must be an existing DC.
  if (dc != nullptr && FindDc(dc) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return MakeDc(DcKind::Memory, nullptr);
}

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
  return OpenDc(driver, device, output, initData, false);
}

HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
  return OpenDc(driver, device, output, initData, true);
}

BOOL DeleteDC(HDC dc) {
  // The printer (and its driver module) goes once the lock is let go.
  std::shared_ptr<PrinterDevice> printer;
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  // Window DCs are refused here; they end through ReleaseDC.
  if (context == nullptr || context->dcKind == DcKind::Window) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  printer = std::move(context->printer);
  EndDc(dc);
  lock.unlock();
  return TRUE;
}

HDC GetDC(HWND window) {
  if (window != nullptr && !IsWindow(window)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto lock = LockGdi();
  return MakeDc(window != nullptr ? DcKind::Window : DcKind::Display, window);
}

int ReleaseDC(HWND window, HDC dc) {
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  // Only display and window DCs end here, and only when the window matches; display DCs carry a
  // null window.
  if (context == nullptr || context->dcKind == DcKind::Memory || context->dcKind == DcKind::Information ||
      context->dcKind == DcKind::Printer || context->window != window) {
    return 0;
  }
  EndDc(dc);
  return 1;
}

BOOL GdiFlush() {
  platform::desktop::PresentChangedWindows();
  return TRUE;
}

HWND WindowFromDC(HDC dc) {
  return WithDc(dc, HWND{nullptr}, [](DcObject& c) { return c.window; });
}

int SaveDC(HDC dc) {
  return WithDc(dc, 0, [](DcObject& c) {
    // Both the pushed copy and the current state hold references. The result is the new depth, so
    // the first save returns 1.
    c.saved.push_back(c.state);
    RetainState(c.saved.back());
    return static_cast<int>(c.saved.size());
  });
}

BOOL RestoreDC(HDC dc, int savedDc) {
  return WithDc(dc, FALSE, [dc, savedDc](DcObject& c) {
    const int depth = static_cast<int>(c.saved.size());
    // Negative values count back from the newest save: with depth 3, -1 gives level 3 and -3 gives
    // level 1.
    const int level = savedDc < 0 ? depth + 1 + savedDc : savedDc;
    if (level < 1 || level > depth) return FALSE;
    // A bitmap that went into another DC since the save cannot come back.
    const DcState& target = c.saved[static_cast<std::size_t>(level - 1)];
    if (BitmapObject* bitmap = FindBitmap(target.bitmap)) {
      if (bitmap->selectedInto != nullptr && bitmap->selectedInto != dc) return FALSE;
    }
    // The current state's references are dropped before the saved copy replaces it and is
    // retained.
    ReleaseState(c.state);
    c.state = target;
    RetainState(c.state);
    // The target and every later save are popped, e.g. with depth 3 and level 2 only save 1
    // remains.
    while (static_cast<int>(c.saved.size()) >= level) {
      ReleaseState(c.saved.back());
      c.saved.pop_back();
    }
    return TRUE;
  });
}

HGDIOBJ GetCurrentObject(HDC dc, UINT objectType) {
  return WithDc(dc, HGDIOBJ{nullptr}, [objectType](DcObject& c) -> HGDIOBJ {
    switch (objectType) {
      case OBJ_PEN: return c.state.pen;
      case OBJ_BRUSH: return c.state.brush;
      case OBJ_PAL: return c.state.palette;
      case OBJ_FONT: return c.state.font;
      case OBJ_BITMAP: return c.state.bitmap;
      default: return nullptr;
    }
  });
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  return WithDc(dc, CLR_INVALID, [colour](DcObject& c) { return Exchange(c.state.textColour, colour); });
}
COLORREF GetTextColor(HDC dc) {
  return WithDc(dc, CLR_INVALID, [](DcObject& c) { return c.state.textColour; });
}
COLORREF SetBkColor(HDC dc, COLORREF colour) {
  return WithDc(dc, CLR_INVALID, [colour](DcObject& c) { return Exchange(c.state.bkColour, colour); });
}
COLORREF GetBkColor(HDC dc) {
  return WithDc(dc, CLR_INVALID, [](DcObject& c) { return c.state.bkColour; });
}

int SetBkMode(HDC dc, int mode) {
  // Invalid modes return 0 without looking up the DC.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return WithDc(dc, 0, [mode](DcObject& c) { return Exchange(c.state.bkMode, mode); });
}
int GetBkMode(HDC dc) {
  return WithDc(dc, 0, [](DcObject& c) { return c.state.bkMode; });
}

int SetStretchBltMode(HDC dc, int mode) {
  // Only modes from BLACKONWHITE to HALFTONE are accepted.
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return WithDc(dc, 0, [mode](DcObject& c) { return Exchange(c.state.stretchMode, mode); });
}
int GetStretchBltMode(HDC dc) {
  return WithDc(dc, 0, [](DcObject& c) { return c.state.stretchMode; });
}

int SetROP2(HDC dc, int mode) {
  // Modes outside R2_BLACK to R2_WHITE are rejected with 0 and leave the DC unchanged.
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  return WithDc(dc, 0, [mode](DcObject& c) { return Exchange(c.state.rop2, mode); });
}
int GetROP2(HDC dc) {
  return WithDc(dc, 0, [](DcObject& c) { return c.state.rop2; });
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous) {
  return WithDc(dc, FALSE, [&](DcObject& c) {
    // The old origin is returned through previous only when the caller passed a pointer.
    const POINT old = Exchange(c.state.brushOrg, POINT{x, y});
    if (previous != nullptr) *previous = old;
    return TRUE;
  });
}
BOOL GetBrushOrgEx(HDC dc, POINT* point) {
  // A null output pointer fails before the lock is taken.
  if (point == nullptr) return FALSE;
  return WithDc(dc, FALSE, [point](DcObject& c) {
    *point = c.state.brushOrg;
    return TRUE;
  });
}
