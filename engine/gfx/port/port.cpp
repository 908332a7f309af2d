// Port lifecycle: creation of memory ports, locking, the current port,
// device-context state and the palette link.
#include <new>

#include "gfx/gfx_dc.h"
#include "gfx/port/port_record.h"
#include "gfx/print/printer_port.h"
#include "gfx/surface/surface_port.h"
#include "gfx/text/gfx_font_record.h"

namespace vorlak::gfx {
namespace {

// Doubly linked through next and previous, with the newest port at the head.
PortRecord* gPortList = nullptr;  // newest first
// Set by gfxSetPort and cleared when this port's last lock is released.
PortRecord* gCurrentPort = nullptr;

// A function-local static, so the registry exists from first use; CheckPort and IsLivePort resolve
// handles through it.
PortRegistry& Ports() {
  static PortRegistry ports;
  return ports;
}

void LinkPort(PortRecord& port) {
  port.next = gPortList;
  if (gPortList != nullptr) gPortList->previous = &port;
  gPortList = &port;
}

void UnlinkPort(PortRecord& port) {
  if (port.previous != nullptr) port.previous->next = port.next;
  if (port.next != nullptr) port.next->previous = port.previous;
  if (gPortList == &port) gPortList = port.next;
}

// Does nothing for a port with no palette. It also fixes the palette's head pointer when the port
// was first in the list.
void LeavePalette(PortRecord& port) {
  if (port.palette == nullptr) return;
  if (port.previousOnPalette != nullptr) port.previousOnPalette->nextOnPalette = port.nextOnPalette;
  if (port.nextOnPalette != nullptr) port.nextOnPalette->previousOnPalette = port.previousOnPalette;
  if (port.palette->ports == &port) port.palette->ports = port.nextOnPalette;
  port.palette = nullptr;
  port.nextOnPalette = port.previousOnPalette = nullptr;
}

// Pushes the port at the head of the palette's port list; the caller must first have left any
// earlier palette. Clearing paletteSynced makes the next outermost BeginDraw realize the palette
// into the device context again.
void JoinPalette(PortRecord& port, PaletteRecord& palette) {
  port.palette = &palette;
  port.nextOnPalette = static_cast<PortRecord*>(palette.ports);
  if (port.nextOnPalette != nullptr) port.nextOnPalette->previousOnPalette = &port;
  palette.ports = &port;
  port.paletteSynced = nullptr;
}

// An 8-bit memory port holds palette indices: the colours they show are
// what its palette holds when it is realized, as for a bitmap of the
// display's own format.
void MemoryColorsFollowPalette(PortRecord& port) {
  // Applies only to a locked 8-bit memory port that has a palette. Entries are written into
  // RGBQUAD in blue, green, red order.
  if (port.type != PortType::kMemory || port.depth != 8 || port.dc == nullptr || port.palette == nullptr) return;
  RGBQUAD colors[kPaletteSize];
  for (int i = 0; i < kPaletteSize; ++i) {
    const PaletteEntry& entry = port.palette->entries[static_cast<std::size_t>(i)];
    colors[i] = {entry.blue, entry.green, entry.red, 0};
  }
  SetDIBColorTable(port.dc, 0, kPaletteSize, colors);
}

void SyncPalette(PortRecord& port) {
  // Realizes at most once per palette link. JoinPalette, AttachDC, DetachDC and PaletteChanged
  // clear paletteSynced to ask for another realization.
  if (port.paletteSynced == port.palette) return;
  RealizePalette(port.dc);
  port.paletteSynced = port.palette;
}

GfxErr MakeMemoryBitmap(PortRecord& port, int width, int height, std::int16_t depth) {
  const std::uint16_t screen = gfxGetScreenDepth();
  // A depth of zero or less takes the screen depth. Any result other than 8 or 16 becomes 24, so
  // the bitmap is always 8, 16 or 24 bits deep.
  const std::uint16_t wanted = depth <= 0 ? screen : gfxCapDepth(static_cast<std::uint32_t>(depth));
  port.depth = wanted == 8 || wanted == 16 ? wanted : 24;
  // Uses port.palette, which NewPort has already joined, for an 8-bit colour table.
  port.bitmap.reset(MakePortDib(*port.palette, width, height, port.depth, &port.bits));
  return port.bitmap.get() != nullptr ? 0 : kGfxErrGdiFailed;
}

// A fresh device context of the port's kind.
HDC OpenDC(const PortRecord& port) {
  // A window port borrows the window's context, a display port opens one for the whole display,
  // and every other kind gets a memory context compatible with the screen.
  switch (port.type) {
    case PortType::kWindow: return GetDC(port.window);
    case PortType::kDisplay: return CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    default: break;
  }
  return CreateCompatibleDC(nullptr);
}

GfxErr LockPort(PortRecord& port) {
  if (IsSurfacePort(port)) return LockSurfacePort(port);
  if (port.type == PortType::kPrinter) return LockPrinterPort(port);
  // Only the first lock opens and prepares a context; nested locks just count. If opening or
  // preparing fails, lockCount stays unchanged.
  if (port.lockCount == 0) {
    HDC dc = OpenDC(port);
    if (dc == nullptr) return SetError(kGfxErrGdiFailed);
    port.dc = dc;
    if (port.type != PortType::kMemory) {
      ReadDeviceDepth(port);
    } else {
      // The bitmap that was in the fresh context is kept so DetachDCState can put it back before
      // the context is deleted.
      port.displacedBitmap = SelectObject(dc, port.bitmap.get());
      if (port.displacedBitmap == nullptr) {
        DetachDC(port);
        return SetError(kGfxErrGdiFailed);
      }
    }
    if (const GfxErr error = AttachDC(port); error != 0) {
      DetachDC(port);
      return SetError(error);
    }
    // Draw levels and saved states start from zero with each new context.
    port.drawCount = 0;
    port.savedStates = 0;
  }
  ++port.lockCount;
  return SetError(0);
}

// A surface port draws with its surface's device context, taken at the
// first draw level of a lock.
GfxErr TakeSurfaceDC(PortRecord& port) {
  // A surface context can be taken only between a lock and its unlock.
  if (port.lockCount == 0) return kGfxErrPortNotLocked;
  HDC dc = nullptr;
  if (const GfxErr error = port.surface->GetDC(&dc); error != 0) return error;
  port.dc = dc;
  if (const GfxErr error = AttachDC(port); error != 0) {
    DetachDC(port);
    return error;
  }
  return 0;
}

}  // namespace

// The drawing state a fresh device context gets.
GfxErr AttachDC(PortRecord& port) {
  // Called after each new context is taken. It selects the palette as a background palette, clears
  // paletteSynced and clipValid so the first BeginDraw realizes the palette and selects the clip,
  // and restores the pen position saved at the last detach. TA_UPDATECP makes text output move the
  // pen.
  HDC dc = port.dc;
  SetMapping(port);
  port.gdiClip.reset(CreateRectRgn(0, 0, 0, 0));
  if (port.gdiClip.get() == nullptr) return kGfxErrGdiFailed;
  // The displaced palette is put back by DetachDCState.
  port.displacedPalette = SelectPalette(dc, port.palette->gdiPalette, TRUE);
  port.paletteSynced = nullptr;
  port.clipValid = false;
  MemoryColorsFollowPalette(port);
  SetBkMode(dc, TRANSPARENT);
  if (const GfxErr error = SetBackColor(port, port.backColor); error != 0) return error;
  SetTextAlign(dc, TA_BASELINE | TA_UPDATECP);
  MoveToEx(dc, port.penPosition.x, port.penPosition.y, nullptr);
  // The pen mode is set before SetForeColor creates the pen; any colour or font failure is
  // returned with the context still attached.
  SetPenMode(port, port.penMode);
  if (const GfxErr error = SetForeColor(port, port.foreColor); error != 0) return error;
  return port.font != nullptr ? SelectPortFont(port, *port.font) : 0;
}

void DetachDCState(PortRecord& port) {
  HDC dc = port.dc;
  // Saving the pen position here is what lets it survive an unlock and a relock.
  const POINT pen = PenPosition(dc);
  port.penPosition = {static_cast<std::int16_t>(pen.x), static_cast<std::int16_t>(pen.y)};
  // The original palette, bitmap, pen and font are put back before the port's own objects are
  // released, so none of them is still selected in the context when it is freed.
  SelectClipRgn(dc, nullptr);
  if (port.displacedPalette != nullptr) SelectPalette(dc, port.displacedPalette, TRUE);
  if (port.displacedBitmap != nullptr) SelectObject(dc, port.displacedBitmap);
  if (port.displacedPen != nullptr) SelectObject(dc, port.displacedPen);
  port.displacedPen = nullptr;
  port.pen.reset();
  if (port.displacedFont != nullptr) SelectObject(dc, port.displacedFont);
  port.displacedFont = nullptr;
  port.gdiFont.reset();
  port.displacedPalette = nullptr;
  port.displacedBitmap = nullptr;
  port.gdiClip.reset();
  port.paletteSynced = nullptr;
  port.clipValid = false;
}

void DetachDC(PortRecord& port) {
  HDC dc = port.dc;
  DetachDCState(port);
  // Each context is given back the way it was obtained: released to its window, to its surface, or
  // deleted.
  if (port.type == PortType::kWindow) {
    ReleaseDC(port.window, dc);
  } else if (port.surface != nullptr) {
    port.surface->ReleaseDC(dc);  // the surface's own context
  } else {
    DeleteDC(dc);
  }
  port.dc = nullptr;
  port.paletteSynced = nullptr;
}

// Display and window ports draw in the display's own format.
void ReadDeviceDepth(PortRecord& port) {
  // The depth is bits per pixel times planes, capped by gfxCapDepth.
  port.depth =
      gfxCapDepth(static_cast<std::uint32_t>(GetDeviceCaps(port.dc, BITSPIXEL) * GetDeviceCaps(port.dc, PLANES)));
}

HBITMAP MakePortDib(const PaletteRecord& palette, int width, int height, std::uint16_t depth, void** bits) {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[kPaletteSize];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  // A negative height makes row 0 the first row in memory.
  info.header.biHeight = -height;  // top-down
  info.header.biPlanes = 1;
  info.header.biBitCount = depth;
  info.header.biCompression = BI_RGB;
  if (depth == 8) {
    // Only an 8-bit DIB gets a colour table, all kPaletteSize entries filled from the palette in
    // blue, green, red order.
    info.header.biClrUsed = kPaletteSize;
    for (int i = 0; i < kPaletteSize; ++i) {
      const PaletteEntry& entry = palette.entries[static_cast<std::size_t>(i)];
      info.colors[i] = {entry.blue, entry.green, entry.red, 0};
    }
  }
  return CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, nullptr, 0);
}

void DestroyPort(PortRecord* port) {
  // The surface and the palette link go first while the record is still whole; the record is
  // unlinked from the port list just before it is deleted.
  DestroySurfaceOf(*port);
  LeavePalette(*port);
  HoldFont(port->font, nullptr);
  if (port->clip != 0) rgnDispose(port->clip);
  UnlinkPort(*port);
  delete port;
}

PortRecord* NewPort(PortType type, const Rect& portRect, GfxPalette* palette) {
  // The palette is checked before anything is allocated, so a bad palette leaves nothing to undo.
  PaletteRecord* attached = CheckPalette(palette, true);
  if (attached == nullptr) return nullptr;
  auto* port = new (std::nothrow) PortRecord();
  if (port == nullptr) {
    SetError(kGfxErrNoMemory);
    return nullptr;
  }
  // The port is registered before it is linked or given resources; if registration fails, a plain
  // delete is enough.
  if (port->registration.Register(Ports(), *port) == nullptr) {
    delete port;
    SetError(kGfxErrNoMemory);
    return nullptr;
  }
  port->type = type;
  port->depth = gfxGetScreenDepth();
  LinkPort(*port);
  ApplyGeometry(*port, portRect, {0, 0}, 0);
  JoinPalette(*port, *attached);
  HoldFont(port->font, State().defaultFont);
  // New ports draw with palette index 0 on index 255.
  port->backColor.SetIndex(255);
  port->foreColor.SetIndex(0);
  port->clip = rgnNew();
  // The clip starts as kNoClipRect and is then united with the logical rect. Any failure goes
  // through DestroyPort, which unlinks and frees the half-built port.
  GfxErr error = port->clip == 0 ? rgnGetError() : rgnSetRect(port->clip, &kNoClipRect);
  if (error == 0) error = rgnUnionRect(port->clip, &port->logicalRect);
  if (error != 0) {
    DestroyPort(port);
    SetError(error);
    return nullptr;
  }
  SetError(0);
  return port;
}

PortRecord* CheckPort(GfxPort* handle) {
  PortRecord* port = Ports().Find(handle);
  if (port == nullptr) SetError(kGfxErrBadPort);
  return port;
}

bool IsLivePort(GfxPort* handle) { return Ports().Find(handle) != nullptr; }

PortRecord* CurrentPort() {
  if (gCurrentPort == nullptr) SetError(kGfxErrBadPort);
  return gCurrentPort;
}

GfxErr BeginDraw(PortRecord& port) {
  // A surface port takes its context only at the outermost draw level. Every level after the first
  // just counts, so colours, palette and clip are brought up to date once per outermost draw.
  if (port.dc == nullptr && IsSurfacePort(port) && port.drawCount == 0) {
    if (const GfxErr error = TakeSurfaceDC(port); error != 0) return error;
  }
  if (port.dc == nullptr) return kGfxErrPortNotLocked;
  if (port.drawCount == 0) {
    SurfaceColorsFollowPalette(port);
    SyncPalette(port);
    if (!port.clipValid) {
      if (const GfxErr error = SelectClip(port); error != 0) {
        // A DirectDraw surface must not stay held by GDI between draws.
        if (IsDirectDrawPort(port)) DetachDC(port);
        return error;
      }
      port.clipValid = true;
    }
  }
  ++port.drawCount;
  return 0;
}

void PaletteChanged(PortRecord& port) {
  SurfaceColorsFollowPalette(port);
  MemoryColorsFollowPalette(port);
  // The cached realization is dropped when the palette differs from the one last seen here, is not
  // realized, or has changes; the next outermost BeginDraw then realizes it again.
  if (port.dc != nullptr && (port.paletteSeen != port.palette || port.palette->realized == 0 ||
                             port.palette->changed != 0)) {
    port.paletteSynced = nullptr;
  }
  port.paletteSeen = port.palette;
}

void EndDraw(PortRecord& port) {
  // Closing the outermost level of a DirectDraw port releases its context.
  if (port.drawCount > 0) --port.drawCount;
  if (port.drawCount == 0 && port.dc != nullptr && IsDirectDrawPort(port)) DetachDC(port);
}

COLORREF ColorToColorRef(const PortRecord& port, GfxColor color) {
  // An 8-bit port gets a PALETTEINDEX value: index colours are mapped directly and others to the
  // nearest entry. Deeper ports get an explicit RGB value, and nonzero flags from gfxColorToRGB
  // mean the conversion failed.
  if (color.IsNone()) {
    SetError(kGfxErrNoColor);
    return CLR_INVALID;
  }
  if (port.type == PortType::kSurface8) return SurfaceColorToColorRef(port, color);
  if (port.depth == 8) {
    const std::uint16_t index =
        color.IsIndex() ? gfxColorToIndex(HandleOf(port.palette), color) : gfxNearestIndex(HandleOf(port.palette), color);
    if (index == kGfxFailed) return CLR_INVALID;
    return PALETTEINDEX(index);
  }
  const PaletteEntry rgb = gfxColorToRGB(HandleOf(port.palette), color);
  if (rgb.flags != 0) return CLR_INVALID;
  return RGB(rgb.red, rgb.green, rgb.blue);
}

void DisposeAllPorts() {
  // Each DestroyPort unlinks the head, so the loop ends when the list is empty. The lock count is
  // zeroed first because the context has already been detached.
  gCurrentPort = nullptr;
  while (gPortList != nullptr) {
    PortRecord* port = gPortList;
    if (port->dc != nullptr) DetachDC(*port);
    port->lockCount = 0;
    DestroyPort(port);
  }
}

void PortsDisplayChanged() {
  for (PortRecord* port = gPortList; port != nullptr; port = port->next) {
    // A memory port's pixels keep the format they were made in, whatever
    // the display does; its depth must go on describing them.
    if (port->dc != nullptr && port->type != PortType::kMemory && !IsSurfacePort(*port)) ReadDeviceDepth(*port);
  }
}

PortRecord* NewDisplayPort() {
  DisplayIc display;
  if (display.get() == nullptr) {
    SetError(kGfxErrGdiFailed);
    return nullptr;
  }
  // The rect is the display's size in pixels: a 1024 by 768 display gives {0, 0, 1024, 768}.
  const Rect screen{0, 0, static_cast<std::int16_t>(GetDeviceCaps(display.get(), HORZRES)),
                    static_cast<std::int16_t>(GetDeviceCaps(display.get(), VERTRES))};
  return NewPort(PortType::kDisplay, screen, nullptr);
}

}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxPort* gfxCreateMemoryPort(std::int16_t width, std::int16_t height, std::int16_t depth, GfxPalette* palette) {
  if (width <= 0 || height <= 0) {
    SetError(kGfxErrGdiFailed);
    return nullptr;
  }
  // Any depth other than kGfxPlainMemoryPort makes a surface port instead of a DIB-backed one.
  if (depth != kGfxPlainMemoryPort) return HandleOf(NewSurfacePort(width, height, depth, palette));
  PortRecord* port = NewPort(PortType::kMemory, {0, 0, width, height}, palette);
  if (port == nullptr) return nullptr;
  if (const GfxErr error = MakeMemoryBitmap(*port, width, height, depth); error != 0) {
    DestroyPort(port);
    SetError(error);
    return nullptr;
  }
  return HandleOf(port);
}

GfxErr gfxDisposePort(GfxPort* handle) {
  PortRecord* port = CheckPort(handle);
  if (port == nullptr) return kGfxErrBadPort;
  // A locked port is refused, because it still holds a device context.
  if (port->lockCount != 0) return SetError(kGfxErrPortLocked);
  DestroyPort(port);
  return SetError(0);
}

GfxErr gfxLockPort(GfxPort* handle) {
  PortRecord* port = CheckPort(handle);
  if (port == nullptr) return kGfxErrBadPort;
  return LockPort(*port);
}

GfxErr gfxUnlockPort(GfxPort* handle) {
  PortRecord* port = CheckPort(handle);
  if (port == nullptr) return kGfxErrBadPort;
  if (port->lockCount == 0) return SetError(kGfxErrPortNotLocked);
  // Only the last unlock ends a printer job, detaches the context and stops the port from being
  // current.
  if (--port->lockCount == 0) {
    // A job cannot outlive its device context.
    if (port->type == PortType::kPrinter) EndPrinterJobAtUnlock(*port);
    if (port->dc != nullptr) DetachDC(*port);
    if (gCurrentPort == port) gCurrentPort = nullptr;
  }
  return SetError(0);
}

GfxPort* gfxSetPort(GfxPort* handle) {
  PortRecord* port = nullptr;
  // A null handle just clears the current port. A port must be locked to become current, and the
  // previous one is returned.
  if (handle != nullptr) {
    port = CheckPort(handle);
    if (port == nullptr) return kGfxPortFailed;
    if (port->lockCount == 0) {
      SetError(kGfxErrPortNotLocked);
      return kGfxPortFailed;
    }
  }
  PortRecord* previous = gCurrentPort;
  gCurrentPort = port;
  SetError(0);
  return HandleOf(previous);
}

GfxPort* gfxGetPort() { return HandleOf(gCurrentPort); }

GfxPalette* gfxSetPalette(GfxPalette* palette) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxPaletteFailed;
  PaletteRecord* attached = CheckPalette(palette, true);
  if (attached == nullptr) return kGfxPaletteFailed;
  PaletteRecord* previous = port->palette;
  LeavePalette(*port);
  JoinPalette(*port, *attached);
  SurfaceColorsFollowPalette(*port);
  MemoryColorsFollowPalette(*port);
  if (port->dc != nullptr) SelectPalette(port->dc, attached->gdiPalette, TRUE);
  if (attached->realized != 0) PaletteChanged(*port);
  SetError(0);
  // The default palette is reported as null.
  return previous == State().defaultPalette ? nullptr : HandleOf(previous);
}

HDC gfxGetPortDC(GfxPort* handle) {
  PortRecord* port = CheckPort(handle);
  if (port == nullptr) return nullptr;
  // Each successful call opens a draw level and a saved context state; gfxRestorePortState closes
  // both.
  if (const GfxErr error = BeginDraw(*port); error != 0) {
    SetError(error);
    return nullptr;
  }
  SaveDC(port->dc);
  ++port->savedStates;
  SetError(0);
  return port->dc;
}

GfxErr gfxRestorePortState(GfxPort* handle) {
  PortRecord* port = CheckPort(handle);
  if (port == nullptr) return kGfxErrBadPort;
  // Without an outstanding gfxGetPortDC there is nothing to give back, and
  // ending a draw level here would unbalance the port.
  if (port->savedStates == 0 || port->dc == nullptr) return SetError(kGfxErrPortNotLocked);
  // -1 restores the most recently saved state.
  RestoreDC(port->dc, -1);
  --port->savedStates;
  EndDraw(*port);
  // The restored context may hold an older clip.
  port->clipValid = false;
  return SetError(0);
}
