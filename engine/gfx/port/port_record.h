// The record behind a GfxPort handle, shared by the port source files.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/gfx.h"
#include "gfx/palette/gfx_palette_record.h"

class IDirectDrawClipper;

namespace vorlak::gfx {

class Surface;

enum class PortType : std::uint32_t {
  kSurface24 = 0,  // also any depth but 8 and 16
  kSurface8 = 1,
  kSurface16 = 2,
  kDisplay = 3,
  kMemory = 4,
  kPrinter = 5,
  kWindow = 6,
};

// A printer port's own state (print/printer_port.h).
struct PrinterPort;
struct PrinterPortDelete {
  void operator()(PrinterPort* printer) const;
};

// Copy flags of CopyPortBits.
inline constexpr std::uint16_t kCopyBlackOnWhite = 0x01;
inline constexpr std::uint16_t kCopyWhiteOnBlack = 0x02;
inline constexpr std::uint16_t kCopyMirrorX = 0x10;
inline constexpr std::uint16_t kCopyMirrorY = 0x20;

// Releases a DirectDraw clipper (COM reference).
struct ClipperRelease {
  void operator()(IDirectDrawClipper* clipper) const;
};

// The clip region that means "no clipping".
inline constexpr Rect kNoClipRect = {-16384, -16384, 16383, 16383};

// Deletes a GDI object it owns.
template <typename Handle>
class GdiOwned {
 public:
  GdiOwned() = default;
  explicit GdiOwned(Handle handle) : handle_(handle) {}
  ~GdiOwned() { reset(); }
  GdiOwned(const GdiOwned&) = delete;
  GdiOwned& operator=(const GdiOwned&) = delete;
  Handle get() const { return handle_; }
  Handle release() {
    Handle handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void reset(Handle handle = nullptr) {
    if (handle_ != nullptr) DeleteObject(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = nullptr;
};

struct PortRecord {
  PortRegistry::Registration registration;  // its handle while it lives
  PortRecord* next = nullptr;  // the manager's port list, newest first
  PortRecord* previous = nullptr;
  PortType type = PortType::kMemory;
  Rect portRect{};
  Rect logicalRect{};
  Point origin{};
  Point originOffset{};     // origin minus the port rect's top-left
  std::uint32_t extent = 0; // width low word, height high word; 0 = the port rect's
  bool scaled = false;
  std::int32_t xScale = 0x10000;  // 16.16
  std::int32_t yScale = 0x10000;
  PaletteRecord* palette = nullptr;
  PaletteRecord* paletteSeen = nullptr;    // the palette last checked for changes
  PaletteRecord* paletteSynced = nullptr;
  PortRecord* nextOnPalette = nullptr;
  PortRecord* previousOnPalette = nullptr;
  GfxColor backColor{};
  GfxColor foreColor{};
  std::uint16_t penMode = 0;
  std::uint16_t penWidth = 1;
  GdiOwned<HPEN> pen;
  HGDIOBJ displacedPen = nullptr;
  // Text: the engine font drawn with, its system font in the DC, the DC's
  // own font while ours is selected, and the selected font's metrics.
  FontRecord* font = nullptr;
  GdiOwned<HFONT> gdiFont;
  HGDIOBJ displacedFont = nullptr;
  TEXTMETRICA textMetrics{};
  Point penPosition{};  // kept while the port has no device context
  GfxRegion clip = 0;
  bool clipValid = false;
  std::uint16_t lockCount = 0;
  std::uint16_t drawCount = 0;
  std::uint16_t savedStates = 0;
  std::uint16_t depth = 0;
  HDC dc = nullptr;
  GdiOwned<HRGN> gdiClip;
  // Memory ports: the pixels, and what the DC held before them.
  GdiOwned<HBITMAP> bitmap;
  void* bits = nullptr;
  HGDIOBJ displacedBitmap = nullptr;
  HPALETTE displacedPalette = nullptr;
  // Window ports: the window, the area of an update in progress, and the
  // DirectDraw clipper bound to the window (made on first use).
  HWND window = nullptr;
  GdiOwned<HRGN> updateRegion;
  std::unique_ptr<IDirectDrawClipper, ClipperRelease> clipper;
  // Surface ports: the surface they own (surface_port.h), and whether its
  // pixels are handed out (gfxLockBits).
  Surface* surface = nullptr;
  bool bitsLocked = false;
  // Printer ports: the record, the driver and the job.
  std::unique_ptr<PrinterPort, PrinterPortDelete> printer;
};

// The live port behind a handle, or null with the last error 10867.
PortRecord* CheckPort(GfxPort* handle);
// Whether the handle names a live port; sets no error.
bool IsLivePort(GfxPort* handle);
// The handle of a port, or null for none.
inline GfxPort* HandleOf(const PortRecord* port) { return port != nullptr ? port->registration.handle() : nullptr; }
// The current port, or null with the last error 10867.
PortRecord* CurrentPort();

// Told when its palette was realized (or attached while realized): the
// port's colours follow the palette, and a changed palette is realized in
// its device context again at the next draw.
void PaletteChanged(PortRecord& port);

// Drawing brackets: the first level realizes the palette and selects the
// clip. A port without a device context gives 10869.
GfxErr BeginDraw(PortRecord& port);
void EndDraw(PortRecord& port);

// Scoped BeginDraw / EndDraw.
class DrawScope {
 public:
  explicit DrawScope(PortRecord& port) : port_(port), error_(BeginDraw(port)) {}
  ~DrawScope() {
    if (error_ == 0) EndDraw(port_);
  }
  DrawScope(const DrawScope&) = delete;
  DrawScope& operator=(const DrawScope&) = delete;
  GfxErr error() const { return error_; }

 private:
  PortRecord& port_;
  GfxErr error_;
};

// The Win32 colour for a port: a palette index on 8-bit ports, RGB on
// deeper ones; CLR_INVALID (with 10852) for no colour.
COLORREF ColorToColorRef(const PortRecord& port, GfxColor color);

// Brushes the caller owns; null on failure with the last error set.
HBRUSH MakeSolidBrush(const PortRecord& port, GfxColor color);
// From a pattern record: a big-endian byte count (8, 32, 64, 128 or 192;
// others give 10866) and 8 rows of 8 pixels, top row first.
HBRUSH MakePatternBrush(const PortRecord& port, const std::uint8_t* record);
// Fills a logical rect with a brush through a transfer mode.
GfxErr PatternBlt(PortRecord& port, const Rect& rect, HBRUSH brush, std::uint16_t mode);
// Fills an engine region (logical coordinates) within the port's clip with
// a brush through a transfer mode.
// Pattern-fills logical bounds within a Win32 region in device pixels (which
// it narrows to the port's clip), then selects the port's own clip again.
// The caller holds a draw level (DrawScope). Region, oval and polygon fills
// all draw through it, so every transfer mode works alike.
GfxErr FillWithinShape(PortRecord& port, HRGN shape, const Rect& bounds, HBRUSH brush, std::uint16_t mode);
GfxErr FillRegion(PortRecord& port, GfxRegion region, HBRUSH brush, std::uint16_t mode);
// Draws a 1-, 4- or 8-bit image (a source rect of it into a logical rect)
// leaving the destination where the image has colour index 0; the image's
// own colour 0 must be black. Other images give 10802.
GfxErr DrawMasked(PortRecord& port, const Rect& destination, const Rect& source, const BITMAPINFO* info,
                  const void* bits, UINT usage);
// The pen in the fore colour and pen width, also the text colour.
GfxErr SetForeColor(PortRecord& port, GfxColor color);
// The device context's background colour (1-bit images, patterns).
GfxErr SetBackColor(PortRecord& port, GfxColor color);
void SetPenMode(PortRecord& port, std::uint16_t mode);
// Makes and selects the system font of an engine font and reads its
// metrics; on failure the port keeps the font it had (10807).
GfxErr SelectPortFont(PortRecord& port, const FontRecord& font);
// The current position of a device context, in logical units.
POINT PenPosition(HDC dc);

// A top-down DIB section of a depth (8 takes the palette's entries as its
// colour table); null on failure.
HBITMAP MakePortDib(const PaletteRecord& palette, int width, int height, std::uint16_t depth, void** bits);

// The colour at a logical point: a palette index at depth 8, else RGB;
// RGB black outside the logical rect; no colour (with 10807) when the
// device will not give it.
GfxColor ReadPixel(PortRecord& port, Point point);

// The copy between ports with copy flags (stretch mode, mirroring).
GfxErr CopyPortBits(PortRecord& source, PortRecord& destination, const Rect& destinationRect, const Rect& sourceRect,
                    std::uint16_t mode, std::uint16_t flags);
// The same through the device contexts only, whatever the source's kind.
GfxErr GdiCopyPortBits(PortRecord& source, PortRecord& destination, const Rect& destinationRect,
                       const Rect& sourceRect, std::uint16_t mode, std::uint16_t flags);

// A blit area as the system calls take it: origin and signed extents.
struct BlitSpan {
  int x, y, width, height;
};
// A destination rect with each mirrored axis (copy flags) run backwards: a
// negative extent covers its origin and the pixels before it. Images drawn
// with StretchDIBits are mirrored this way, as a source extent there may
// not be negative.
BlitSpan MirroredDestination(const Rect& rect, std::uint16_t flags);
// The first row StretchDIBits is to read for rows [top, bottom) of an
// image drawn to `target` on the DC: a stretched copy counts the image's
// rows from its bottom whichever way they lie in memory, an unstretched one
// (the same size in device pixels) in the image's own order.
int DibSourceRow(HDC dc, const BlitSpan& target, const BITMAPINFOHEADER& header, int sourceWidth, int top, int bottom);

// One axis of a copy cut to the pixels that exist, [from, to), and where
// that part lands in the destination; false when nothing is left.
struct AxisCut {
  int from, to, destinationFrom, destinationTo;
};
bool CutAxis(int from, int to, int boundFrom, int boundTo, int destinationFrom, int destinationTo, bool mirrored,
             AxisCut* cut);

// Raster operations of the transfer modes; the copy mode for unknown ones.
DWORD CopyRop(std::uint16_t mode);
DWORD PatternRop(std::uint16_t mode);

// A new unlocked port of a kind over the port rect, in the port list, with
// the palette attached and the initial drawing state; null on failure.
PortRecord* NewPort(PortType type, const Rect& portRect, GfxPalette* palette);
void DestroyPort(PortRecord* port);
// A port over the whole display, with the default palette.
PortRecord* NewDisplayPort();
// The clip the port's own area allows, in device pixels, into the target.
GfxErr RegionToGdi(PortRecord& port, GfxRegion region, HRGN target);
// Selects the clip region (within an update, only its area) into the DC.
GfxErr SelectClip(PortRecord& port);
// The clip region that is the single no-clipping rectangle.
bool IsNoClip(GfxRegion region);

// A fresh device context's drawing state from the port's (failure leaves
// it to the caller to detach), and the context's state given back with
// the context itself kept (DetachDCState) or released (DetachDC).
GfxErr AttachDC(PortRecord& port);
void DetachDCState(PortRecord& port);
void DetachDC(PortRecord& port);
// Display and window ports draw in their device's own format.
void ReadDeviceDepth(PortRecord& port);

// Port rect, origin and extent together decide the logical rect and scale;
// with a device context its mapping follows and the clip is rebuilt.
void ApplyGeometry(PortRecord& port, const Rect& portRect, Point origin, std::uint32_t extent);
// The device context's mapping for the port's geometry.
void SetMapping(PortRecord& port);

// After a display mode change: ports drawing on the display re-read its
// depth.
void PortsDisplayChanged();

// Unlocks, detaches and destroys every port (the manager's shutdown).
void DisposeAllPorts();

}  // namespace vorlak::gfx
