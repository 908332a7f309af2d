// The graphics manager: start-up and shutdown, display modes, palettes,
// colours and cursors. Rectangles and regions have their own headers
// (gfx/rect.h, gfx/region/region.h).
//
// Calls keep the manager's last error (gfxGetError): 0 after success, the
// code after a failure. Calls that return a value give a neutral value
// (null, 0 or 0xFFFF) on failure and leave the code in the last error.
#pragma once

#include <cstdint>

#include "gfx/rect.h"
#include "win/gdi.h"

using GfxErr = std::uint16_t;

inline constexpr GfxErr kGfxErrNoMemory = 2;
inline constexpr GfxErr kGfxErrDirectDraw = 10800;          // a DirectDraw call failed
inline constexpr GfxErr kGfxErrNotSupported = 10802;        // the display or driver does not offer it
inline constexpr GfxErr kGfxErrModeUnavailable = 10806;     // the wanted display mode is not available
inline constexpr GfxErr kGfxErrGdiFailed = 10807;           // a GDI call failed
inline constexpr GfxErr kGfxErrBusy = 10850;                // re-entered realization, entry flag 255, or a bad DirectDraw handler
inline constexpr GfxErr kGfxErrNoColor = 10852;             // no colour, or an index outside the entries
inline constexpr GfxErr kGfxErrBadHotspot = 10853;          // cursor hotspot outside 0..15
inline constexpr GfxErr kGfxErrPaletteInUse = 10863;        // palette still used by a port
inline constexpr GfxErr kGfxErrBadPalette = 10864;          // not a live palette

inline constexpr std::uint16_t kGfxFailed = 0xFFFF;

// ---- Display modes --------------------------------------------------------
// A demand on the display; the "any" values place no demand.
struct GfxDisplayMode {
  static constexpr std::uint16_t kAnySize = 0xFFFF;
  static constexpr std::uint32_t kAnyColors = 0xFFFFFFFFu;

  std::uint16_t width;       // pixels
  std::uint16_t height;      // pixels
  std::uint32_t colors;      // 1 << bits per pixel (capped at 24 bits)
  std::uint16_t palettized;  // 1: must be an 8-bit palette mode
  std::uint32_t refresh;     // Hz; 0 = any (or unknown when read back)

  void Set(std::uint16_t w, std::uint16_t h, std::uint32_t c, std::uint16_t p) {
    width = w;
    height = h;
    colors = c;
    palettized = p;
    refresh = 0;
  }
};

// Starts the manager: tests (and with changeMode set, switches to) the
// wanted mode, reads the static colours, builds the default palette, reads
// the settings, sets the arrow cursor, installs the activation hook and
// subclasses the main window. A failure leaves the display as it was.
GfxErr gfxInit(const GfxDisplayMode* wanted, std::uint16_t changeMode);
void gfxTerm();
GfxErr gfxGetError();

// Bits per pixel as the manager counts them: 32-bit displays count as 24.
std::uint16_t gfxCapDepth(std::uint32_t bitsPerPixel);
// The display's bits per pixel as last learnt (start-up, display change).
std::uint16_t gfxGetScreenDepth();

GfxErr gfxGetDisplayMode(GfxDisplayMode* mode);
// 1 when a qualifying mode was found (mode is overwritten with it), 0 when
// none, 0xFFFF on failure. search 0 tests the current mode only.
std::uint16_t gfxCheckDisplayMode(GfxDisplayMode* mode, std::uint16_t search);
// Searches as gfxCheckDisplayMode and switches to the mode found: 1 when
// set, 0 when none qualifies, 0xFFFF when the switch failed.
std::uint16_t gfxSetDisplayMode(GfxDisplayMode* mode);
// Waits for the display's vertical blank to begin (DirectDraw); 10802 when
// DirectDraw is off or the display has none.
GfxErr gfxWaitForVerticalBlank();

// The codecs loaded from the settings (section "Graphics.Decompressors"),
// newest first: tag (up to 8 characters), library name, user value.
struct GfxCodecEntry {
  char tag[9];
  char library[256];
  std::uint32_t userValue;
};
std::uint16_t gfxGetCodecCount();
const GfxCodecEntry* gfxGetCodec(std::uint16_t index);

// ---- Palettes -------------------------------------------------------------
struct PaletteEntry {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  std::uint8_t flags;  // bit 0 animated; in a source table bit 7 = take bit 0

  void Set(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t f) {
    red = r;
    green = g;
    blue = b;
    flags = f;
  }
};
static_assert(sizeof(PaletteEntry) == 4);

inline constexpr std::uint8_t kPaletteEntryAnimated = 0x01;
inline constexpr std::uint8_t kPaletteEntryChanged = 0x02;
inline constexpr std::uint8_t kPaletteEntryTakeAnimated = 0x80;
inline constexpr std::uint8_t kPaletteEntryRefused = 0xFF;

struct GfxPalette;

// A palette of count entries (static colours included); entries from table
// (256 entries) or from the default palette when table is null.
GfxPalette* gfxNewPalette(std::uint16_t count, const PaletteEntry* table);
GfxErr gfxDisposePalette(GfxPalette* palette);
GfxPalette* gfxGetDefaultPalette();
// Only the palette's own colours are set; the rest of the range is skipped.
GfxErr gfxSetPaletteEntries(GfxPalette* palette, std::uint16_t first, std::uint16_t count,
                            const PaletteEntry* entries);
// palette null = the default palette. Indices past 255 are not copied.
GfxErr gfxGetPaletteEntries(GfxPalette* palette, std::uint16_t first, std::uint16_t count,
                            PaletteEntry* entries);
// 1 when the whole palette was realized, 0 when nothing or an animation
// was needed, 0xFFFF on failure.
std::uint16_t gfxRealizePalette(GfxPalette* palette, std::uint16_t foreground);
// Returns the previous no-static flag.
std::uint16_t gfxSetPaletteUse(std::uint16_t noStatic);
// flag 1: two reserved colours (black, white); 0: twenty. Returns the
// previous flag.
std::uint16_t gfxSetReservedColors(std::uint16_t twoReserved);
std::uint16_t gfxGetReservedColors();  // 2 or 20
std::uint16_t gfxGetPaletteColorCount(GfxPalette* palette);  // own colours; 0 on failure

// ---- Colours --------------------------------------------------------------
// Bytes 0-2 and a kind byte 3. Kind 0xFF: no colour; 0x80: palette index
// in bytes 0-1; otherwise RGB, whose kind bits choose the nearest-index
// search: 0x10 always use an index, 0x04 static colours only, 0x08 own
// colours only.
struct GfxColor {
  static constexpr std::uint32_t kNone = 0xFF000000u;
  static constexpr std::uint8_t kKindIndex = 0x80;
  static constexpr std::uint8_t kKindAlwaysIndex = 0x10;
  static constexpr std::uint8_t kKindStaticOnly = 0x04;
  static constexpr std::uint8_t kKindOwnOnly = 0x08;

  std::uint32_t value = kNone;

  GfxColor() = default;
  void SetIndex(std::int16_t index) {
    value = index == -1 ? kNone : (static_cast<std::uint32_t>(kKindIndex) << 24) | static_cast<std::uint16_t>(index);
  }
  void SetRGB(std::uint32_t rgb) { value = rgb >= kNone ? kNone : rgb & 0x7FFFFFFFu; }

  bool IsNone() const { return value >= kNone; }
  bool IsIndex() const { return Kind() == kKindIndex; }
  std::uint8_t Kind() const { return static_cast<std::uint8_t>(value >> 24); }
  std::uint16_t Index() const { return static_cast<std::uint16_t>(value); }
  std::uint8_t Red() const { return static_cast<std::uint8_t>(value); }
  std::uint8_t Green() const { return static_cast<std::uint8_t>(value >> 8); }
  std::uint8_t Blue() const { return static_cast<std::uint8_t>(value >> 16); }
};
static_assert(sizeof(GfxColor) == 4);

// Conversions against a palette (null = the default palette).
// The nearest of the candidate entries the colour's kind bits allow.
std::uint16_t gfxNearestIndex(GfxPalette* palette, GfxColor color);
// No colour or an index outside the valid entries: 10852 and 0xFFFF.
std::uint16_t gfxColorToIndex(GfxPalette* palette, GfxColor color);
// Red, green, blue with byte 3 = 0; 10852 and (0, 0, 0, 255) on failure.
PaletteEntry gfxColorToRGB(GfxPalette* palette, GfxColor color);

// ---- Cursors --------------------------------------------------------------
// 16 x 16, big-endian as stored: data rows, mask rows (bit 15 = leftmost),
// hotspot row, hotspot column. Mask 1: drawn, black for data 1, white for
// data 0; mask 0: the screen shows through.
struct GfxCursorRecord {
  std::uint8_t bytes[68];
};

inline constexpr std::uintptr_t kGfxCursorArrow = 0;
inline constexpr std::uintptr_t kGfxCursorCross = 1;
inline constexpr std::uintptr_t kGfxCursorIBeam = 2;
inline constexpr std::uintptr_t kGfxCursorWait = 3;

// cursor: one of the ids above, or a GfxCursorRecord.
GfxErr gfxSetCursor(const GfxCursorRecord* cursor);
GfxErr gfxSetCursorId(std::uintptr_t id);
std::int16_t gfxShowCursor();
std::int16_t gfxHideCursor();
std::int16_t gfxSetCursorLevel(std::int16_t level);
GfxErr gfxGetMouse(Point* point);

// ---- Ports ----------------------------------------------------------------
// A port is a drawing target (an offscreen image for now) with its own
// coordinates, clip region, palette and colours. A port is a handle; calls
// refuse 0, -1 and anything that is not a live port with 10867. Drawing into
// a port or copying from it needs it locked.
#include "gfx/region/region.h"

struct GfxPort;

inline constexpr GfxErr kGfxErrBadPattern = 10866;     // a pattern record of an unknown size
inline constexpr GfxErr kGfxErrBadPort = 10867;        // not a live port, or no current port
inline constexpr GfxErr kGfxErrPortLocked = 10868;     // disposing a locked port
inline constexpr GfxErr kGfxErrPortNotLocked = 10869;  // the port must be locked for this

// Depth of gfxCreateMemoryPort: the screen's, or a plain memory port.
inline constexpr std::int16_t kGfxScreenDepth = 0;
inline constexpr std::int16_t kGfxPlainMemoryPort = -1;

// Transfer modes of copies and fills.
inline constexpr std::uint16_t kGfxModeCopy = 0;
inline constexpr std::uint16_t kGfxModeAnd = 1;
inline constexpr std::uint16_t kGfxModeOr = 2;
inline constexpr std::uint16_t kGfxModeXor = 3;
inline constexpr std::uint16_t kGfxModeNotCopy = 4;
inline constexpr std::uint16_t kGfxModeDestAndNotSource = 5;
inline constexpr std::uint16_t kGfxModeDestOrNotSource = 6;
inline constexpr std::uint16_t kGfxModeNotXor = 7;

// An offscreen port of width x height pixels at depth 8, 16 or 24 (0 = the
// screen's; other depths count as 24), with the palette attached (null =
// the default palette): its pixels live in a surface (a DIB section, or a
// DirectDraw surface when the settings allow). Depth -1 makes a plain
// memory port of the screen's depth. Null on failure.
GfxPort* gfxCreateMemoryPort(std::int16_t width, std::int16_t height, std::int16_t depth, GfxPalette* palette);
GfxErr gfxDisposePort(GfxPort* port);
GfxErr gfxLockPort(GfxPort* port);
GfxErr gfxUnlockPort(GfxPort* port);
// Makes a locked port current (null: none); the previous current port, or
// kGfxPortFailed.
GfxPort* gfxSetPort(GfxPort* port);
GfxPort* gfxGetPort();
inline GfxPort* const kGfxPortFailed = reinterpret_cast<GfxPort*>(static_cast<std::intptr_t>(-1));

// Coordinates of the current port: the port rect in device pixels is mapped
// onto the logical rect from the origin over the extent (0 = the port
// rect's size, so no scaling).
GfxErr gfxSetPortRect(const Rect* rect);
GfxErr gfxSetOrigin(std::int16_t x, std::int16_t y);
GfxErr gfxGetOrigin(Point* origin);
GfxErr gfxSetPortExtent(std::int16_t width, std::int16_t height);

// A point of the current port from logical to device pixels and back.
GfxErr gfxLocalToGlobal(Point* point);
GfxErr gfxGlobalToLocal(Point* point);

// The current port's clip region, in logical coordinates.
GfxErr gfxSetClip(GfxRegion region);
GfxErr gfxGetClip(GfxRegion region);
GfxErr gfxClipRect(const Rect* rect);

// Attaches a palette (null = the default palette) to the current port; the
// previous palette (null when it was the default one), or kGfxPaletteFailed.
// An 8-bit memory port keeps its pixels' palette indices.
GfxPalette* gfxSetPalette(GfxPalette* palette);
inline GfxPalette* const kGfxPaletteFailed = reinterpret_cast<GfxPalette*>(static_cast<std::intptr_t>(-1));

// The port's device context prepared for drawing (null on failure); the
// caller gives the state back with gfxRestorePortState.
HDC gfxGetPortDC(GfxPort* port);
GfxErr gfxRestorePortState(GfxPort* port);

// Copies the source rect of the source port into the destination rect of
// the destination port, stretching when the sizes differ.
GfxErr gfxCopyBits(GfxPort* destination, GfxPort* source, const Rect* destinationRect, const Rect* sourceRect,
                   std::uint16_t mode);
// The current port's fore colour (its pen, its text, the set bits of 1-bit
// images and patterns) and back colour (their clear bits). The previous
// colour goes into `previous` (no colour on failure); no colour is refused
// with 10852.
GfxErr gfxSetForeColor(GfxColor* previous, GfxColor color);
GfxErr gfxSetBackColor(GfxColor* previous, GfxColor color);
// Fills a rect of the current port with a colour.
GfxErr gfxFillRect(const Rect* rect, GfxColor color, std::uint16_t mode);
// Fills a region of the current port with a colour (region 0: 10551).
GfxErr gfxFillRegion(GfxRegion region, GfxColor color, std::uint16_t mode);

// A port drawing into a rect of a window's client area (null on failure).
GfxPort* gfxCreateWindowPort(const Rect* rect, HWND window, GfxPalette* palette);
inline constexpr GfxErr kGfxErrNotUpdating = 10871;      // ending an update that was not begun
inline constexpr GfxErr kGfxErrAlreadyUpdating = 10872;  // beginning an update twice
// Brackets the drawing of the window's pending update area (the whole port
// when nothing is pending) in the current window port.
GfxErr gfxBeginUpdate();
GfxErr gfxEndUpdate();
// Scrolls a rect of the current port by dx, dy. With a region, the region
// receives the uncovered area, which the caller then draws; a window is
// asked to redraw only what the caller does not.
GfxErr gfxScrollRect(const Rect* rect, std::int16_t dx, std::int16_t dy, GfxRegion uncovered);

// Outlines a rect of the current port with its pen (fore colour, pen width
// and pen mode); the inside is left alone.
GfxErr gfxDrawRect(const Rect* rect);
// Moves the current port's pen, where text is drawn next.
GfxErr gfxMoveTo(std::int16_t x, std::int16_t y);

// ---- Fonts and text -------------------------------------------------------
// An engine font: a face name, a character height and style bits, turned
// into a system font by each port that draws with it.
struct GfxFont;

inline constexpr GfxErr kGfxErrFontInUse = 10854;  // disposing a font a port still draws with
inline constexpr GfxErr kGfxErrBadFont = 10855;    // not a live font

inline constexpr std::uint16_t kGfxFontBold = 0x01;
inline constexpr std::uint16_t kGfxFontItalic = 0x02;
inline constexpr std::uint16_t kGfxFontUnderline = 0x04;

// A text length meaning "up to the terminating zero" (-1 as a signed value).
inline constexpr std::uint16_t kGfxWholeText = 0xFFFF;

// face null, empty or "default" (any case) names the manager's default
// face; longer names are cut to 31 characters. Null on failure.
GfxFont* gfxNewFont(const char* face, std::int16_t size, std::uint16_t style);
GfxErr gfxDisposeFont(GfxFont* font);
// Selects a font (null = the default font) into the current port; the
// previous font (null when it was the default one), or kGfxFontFailed.
GfxFont* gfxSetFont(GfxFont* font);
inline GfxFont* const kGfxFontFailed = reinterpret_cast<GfxFont*>(static_cast<std::intptr_t>(-1));

// Draws text at the pen in the fore colour through the pen mode, spreading
// extraPerBlank more pixels after every blank; the pen moves to its end.
GfxErr gfxDrawText(const char* text, std::uint16_t length, std::int16_t extraPerBlank);
// The width of a text in the current port's font, -1 on failure.
std::int16_t gfxTextWidth(const char* text, std::uint16_t length);
// Where a text's ink lies: its start relative to the pen (negative when it
// reaches left of the pen), its width, and the room after it to where the
// pen ends (negative when the ink reaches past that).
struct GfxTextMeasure {
  std::int16_t before;
  std::int16_t width;
  std::int16_t after;
};
GfxErr gfxMeasureText(GfxTextMeasure* measure, const char* text, std::uint16_t length, std::int16_t extraPerBlank);

// ---- Bitmaps
inline constexpr GfxErr kGfxErrBadBitmap = 10851;     // unknown format, coding, compression, or damaged data
inline constexpr GfxErr kGfxErrUnknownCodec = 10874;  // no external codec answers the bitmap's tag

// Transparent drawing: 8-bit pixels of index 0 (run-length fill runs of 0)
// leave the destination; counts as the copy mode for 16- and 24-bit pixels.
inline constexpr std::uint16_t kGfxModeTransparent = 8;

// Makes the bitmap in a memory handle drawable in place: LZ expanded and
// 16-bit pixels in processor order. The handle number stays; a failure
// leaves the handle as it was. A record whose rows would run past its block
// is refused (drawing walks the rows without knowing the block's size).
GfxErr gfxDecodeBitmap(std::uint16_t memHandle);
// Draws a drawable bitmap (its header first) at x, y of the current port
// through a transfer mode and the port's clip.
GfxErr gfxDrawBitmap(const void* bitmap, std::int16_t x, std::int16_t y, std::uint16_t mode);
// The same from the header's fields and the pixel data after the header.
GfxErr gfxDrawBitmapData(std::uint16_t width, std::uint16_t height, std::int16_t rowBytes, std::uint16_t flags,
                         const void* data, std::int16_t x, std::int16_t y, std::uint16_t mode);

// ---- Pixel access and DirectDraw
// The pixels of the current port, handed out between gfxLockBits and
// gfxUnlockBits. pixels addresses the first row in memory; pitch is the
// signed distance from one row of the image to the one below it, so with a
// negative pitch (bottom-up rows) the top row lies at
// pixels + (height - 1) x |pitch| and each lower row |pitch| bytes lower.
struct GfxBits {
  Rect surfaceBounds;  // (0, 0, width, height) of the whole surface
  Rect portRect;       // where the port lies on the surface
  Rect logicalRect;
  void* pixels;
  std::int32_t pitch;
  std::uint16_t depth;
  std::uint16_t readable;  // 0 for write-only memory
  std::uint16_t valid;     // 1
};
GfxErr gfxLockBits(GfxBits* bits);
GfxErr gfxUnlockBits(GfxBits* bits);

// Told when DirectDraw had to restore a lost surface: the port built on it
// must be drawn again. event: 0 = a surface was restored.
struct GfxDirectDrawEvent {
  std::uint32_t event;
  GfxPort* port;
};
using GfxDirectDrawCallback = void (*)(const GfxDirectDrawEvent* event, std::uintptr_t userValue);
struct GfxDirectDrawHandler;
// Null with DirectDraw's error when DirectDraw is not available.
GfxDirectDrawHandler* gfxNewDirectDrawHandler(GfxDirectDrawCallback callback, std::uintptr_t userValue);
GfxErr gfxDisposeDirectDrawHandler(GfxDirectDrawHandler* handler);
