// GDI32: device contexts over pixel buffers, bitmaps, brushes, pens,
// palettes, mapping modes and the emulated display.
//
// Everything is drawn in software into the layer's own pixel buffers; a
// window's device context draws into that window's backing surface and the
// display's into the emulated screen. Where the Linux behaviour differs, the
// declaration says so in one line.
#pragma once

#include "win/types.h"

// ---- Handles and colours -------------------------------------------------
struct HDC__;
using HDC = HDC__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HPEN__;
using HPEN = HPEN__*;
struct HPALETTE__;
using HPALETTE = HPALETTE__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HRGN__;
using HRGN = HRGN__*;
using HGDIOBJ = void*;

using COLORREF = DWORD;
inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
inline constexpr COLORREF PALETTEINDEX(WORD index) { return 0x01000000u | index; }
inline constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }
// A pixel value itself on surfaces of 8 bits and fewer.
inline constexpr COLORREF DIBINDEX(WORD index) { return 0x10FF0000u | index; }
inline constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
inline constexpr int GDI_ERROR = static_cast<int>(0xFFFFFFFFu);
inline HGDIOBJ const HGDI_ERROR = reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1));

struct SIZE {
  LONG cx;
  LONG cy;
};

// ---- Objects ------------------------------------------------------------
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int DEFAULT_PALETTE = 15;

inline constexpr int OBJ_PEN = 1;
inline constexpr int OBJ_BRUSH = 2;
inline constexpr int OBJ_DC = 3;
inline constexpr int OBJ_PAL = 5;
inline constexpr int OBJ_FONT = 6;
inline constexpr int OBJ_BITMAP = 7;
inline constexpr int OBJ_MEMDC = 10;

WIN_CALLS_BEGIN
// Handles are table keys with a generation: a deleted handle fails every
// call instead of reaching a later object.
HGDIOBJ GetStockObject(int index);
// Selecting a bitmap already selected into another DC fails (NULL). A
// region becomes the clip and the result is its complexity; palettes go
// through SelectPalette.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Linux: an object still selected into a DC is not deleted and FALSE is
// returned, so no DC is left drawing with a freed object; stock objects
// succeed and stay.
BOOL DeleteObject(HGDIOBJ object);
// Fills BITMAP, DIBSECTION, LOGBRUSH, LOGPEN, LOGFONTA or a WORD entry count.
// A DIB section's dsBitfields hold its masks when it was made with
// BI_BITFIELDS, 7C00, 03E0, 001F for a 16-bit BI_RGB one, else 0.
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
DWORD GetObjectType(HGDIOBJ object);

// ---- Device contexts ----------------------------------------------------
// A memory DC starts with a 1 x 1 monochrome bitmap, as on the original.
HDC CreateCompatibleDC(HDC dc);
// Linux: only "DISPLAY" (device or driver name) exists; it draws into the
// emulated screen.
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
BOOL DeleteDC(HDC dc);
// Linux: a window's DC draws into its backing surface, made on first use
// at the size of its client area; GetDC(NULL) is the emulated screen.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// Linux: drawing is never batched; on the thread that shows the windows this
// puts what was drawn into them on the desktop now (elsewhere it does
// nothing: that thread's next look or wait shows it).
BOOL GdiFlush();
HWND WindowFromDC(HDC dc);
// Returns the new save level; RestoreDC takes a level or -1 for the last.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int savedDc);
HGDIOBJ GetCurrentObject(HDC dc, UINT objectType);
WIN_CALLS_END

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
WIN_CALLS_BEGIN
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
WIN_CALLS_END

// ---- Fonts and text -----------------------------------------------------
// Stock fonts for GetStockObject. Linux: drawn with outline faces standing in
// for the original's bitmap faces, so they report TMPF_TRUETYPE.
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int SYSTEM_FIXED_FONT = 16;
inline constexpr int DEFAULT_GUI_FONT = 17;

inline constexpr int LF_FACESIZE = 32;
inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_THIN = 100;
inline constexpr LONG FW_LIGHT = 300;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_REGULAR = 400;
inline constexpr LONG FW_MEDIUM = 500;
inline constexpr LONG FW_SEMIBOLD = 600;
inline constexpr LONG FW_BOLD = 700;
inline constexpr LONG FW_HEAVY = 900;

inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SYMBOL_CHARSET = 2;
inline constexpr BYTE OEM_CHARSET = 255;

inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE OUT_TT_PRECIS = 4;
inline constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE DRAFT_QUALITY = 1;
inline constexpr BYTE PROOF_QUALITY = 2;
inline constexpr BYTE NONANTIALIASED_QUALITY = 3;
inline constexpr BYTE ANTIALIASED_QUALITY = 4;

inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr BYTE FF_SCRIPT = 0x40;
inline constexpr BYTE FF_DECORATIVE = 0x50;

struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};

// tmPitchAndFamily bits (low nibble) beside the family (high nibble).
// TMPF_FIXED_PITCH set means a variable-pitch font, as on the original.
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;
inline constexpr BYTE TMPF_DEVICE = 0x08;

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

struct ABC {
  int abcA;
  UINT abcB;
  int abcC;
};

WIN_CALLS_BEGIN
// A negative height is the em in pixels, a positive one the cell height,
// 0 a 16-pixel cell.
// Linux: faces come from fontconfig; the usual Windows families resolve to
// metric-compatible free faces (Liberation, then DejaVu), and bold or italic
// is synthesised where the family has no such face. The height is in
// pixels whatever the mapping mode; escapement, orientation, width and
// strike-out are kept but not drawn.
HFONT CreateFontIndirectA(const LOGFONTA* logFont);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
WIN_CALLS_END

inline constexpr UINT TA_NOUPDATECP = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;
WIN_CALLS_BEGIN
// Returns the previous alignment, GDI_ERROR on a bad DC.
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
// Spreads `breakExtra` logical units over the `breakCount` break characters
// of the following TextOutA and GetTextExtentPointA calls, the remainder one
// unit each to the first breaks; (0, 0) ends it and clears the error term.
// Linux: the extra space is in device pixels whatever the mapping mode.
BOOL SetTextJustification(HDC dc, int breakExtra, int breakCount);

// Characters are of the ANSI code page (Windows-1252). Linux: glyphs are
// rendered monochrome (never smoothed) and not scaled by the mapping mode;
// only the position goes through it.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
// The extent in logical units: the pixel extent taken back through the
// mapping mode, so TA_UPDATECP moves the position by exactly this width.
BOOL GetTextExtentPointA(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size);
// Fails for a font that is not an outline font, as on the original.
// Linux: characters 0-255 only.
BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths);
// Linux: in pixels whatever the mapping mode; tmOverhang is always 0.
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);

// Linux: a TrueType (or FreeType-readable bitmap) file found through the
// drives; its families are found before the system's. Returns the faces
// added (0 on failure).
int AddFontResourceA(LPCSTR fileName);
// Linux: takes back one AddFontResourceA of the file; fonts made from it
// keep drawing until deleted.
BOOL RemoveFontResourceA(LPCSTR fileName);
WIN_CALLS_END

// ---- Mapping modes ------------------------------------------------------
inline constexpr int MM_TEXT = 1;
inline constexpr int MM_ANISOTROPIC = 8;
WIN_CALLS_BEGIN
// Linux: only MM_TEXT and MM_ANISOTROPIC; other modes fail (0).
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
// Extents are ignored (TRUE) under MM_TEXT and a zero extent fails.
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL GetWindowOrgEx(HDC dc, POINT* point);
BOOL GetWindowExtEx(HDC dc, SIZE* size);
BOOL GetViewportOrgEx(HDC dc, POINT* point);
BOOL GetViewportExtEx(HDC dc, SIZE* size);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);
WIN_CALLS_END

// ---- Bitmaps and DIBs ---------------------------------------------------
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

// The colour table (or the three masks of BI_BITFIELDS) follows the header;
// callers allocate room for as many entries as they use.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr UINT DIB_RGB_COLORS = 0;
// The colour table holds WORD indexes into the DC's selected palette.
inline constexpr UINT DIB_PAL_COLORS = 1;
inline constexpr DWORD CBM_INIT = 4;

WIN_CALLS_BEGIN
// Linux: 1, 4, 8, 16, 24 and 32 bits; BI_BITFIELDS only with 5-6-5 or
// 5-5-5 masks at 16 bits and 8-8-8 masks at 32; no RLE; section and
// offset must be NULL and 0 (no file mappings).
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// Has the DC's format: a memory DC holding the default bitmap gives a
// monochrome bitmap, as on the original.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Linux: 1 bit per pixel gives a monochrome bitmap; other depths take the
// display's format when they match it, else fail.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// A bitmap as CreateCompatibleBitmap gives for the DC, the size of the
// header (a negative height is top-down); with CBM_INIT its pixels are the
// DIB's, converted to the bitmap's format. NULL for a bad header or DIB.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
// Returns the scan lines copied; with bits NULL and biBitCount 0 only fills
// the header. Scan lines count from the bottom of the DIB asked for,
// whichever way its rows lie; the bitmap lies at the DIB's top-left, and
// rows asked for beyond it are set to 0 and not counted.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage);
// The colour table of the DIB section (8 bits or fewer) selected into a
// memory DC: entries [start, start + count) within the depth's table;
// returns the entries set or read, 0 when the DC holds no such section.
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours);
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours);
LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
// Whole rows of the bitmap's own format, top row first: the bytes set.
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// An unstretched copy takes the source rectangle in the DIB's own row order
// (from the top for a top-down DIB) and answers its lines; a stretched one
// counts source rows from the DIB's bottom whichever way they lie in memory
// and answers the DIB's height. A negative source extent is refused (0),
// whatever the destination's. A shrink merges every source pixel falling on
// a destination pixel; mirrored areas and sources running past the picture
// are placed as StretchBlt places them.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
COLORREF GetPixel(HDC dc, int x, int y);
// Returns the colour actually set.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
WIN_CALLS_END

// ---- Raster operations and blits ----------------------------------------
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;
inline constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
inline constexpr int STRETCH_ORSCANS = WHITEONBLACK;
inline constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
inline constexpr int STRETCH_HALFTONE = HALFTONE;
WIN_CALLS_BEGIN
// Linux: HALFTONE averages the pixels a shrink merges, without dithering,
// and repeats pixels when enlarging (no smoothing).
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// Any ROP3 code; the low word of the code is not read. Raster operations
// work on pixel values (palette indexes at 8 bits), as on the original.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop);
// A negative extent on one side only runs that area from its origin towards
// lower coordinates (origin, origin - 1, ... origin + extent + 1), which is
// why the engine's mirrored copies start at right - 1, and mirrors the
// copy; negative extents on both sides cancel, each area then lying between
// its corners (origin + extent up to origin - 1). Each destination pixel
// takes the source pixel under its centre (offset t of n takes
// floor((t + 1/2) * m / n) of m); BLACKONWHITE, WHITEONBLACK and HALFTONE
// shrinks merge the pixels falling on it, but an axis that BLACKONWHITE or
// WHITEONBLACK shrinks to one device pixel merges all its source pixels
// except the last (all of them when only the source's extent is negative
// along it). A source running past its bitmap is drawn only where an
// unmirrored copy puts its pixels that exist, and a mirrored copy mirrors
// them there. Pixels off a device are left alone.
// Linux: which pixels an uneven shrink to more than one pixel merges is the
// layer's rule.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// The area the move uncovered goes into updateRegion and its bounds into
// update (either may be NULL), both in device coordinates.
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRegion, RECT* update);
WIN_CALLS_END

// ---- Brushes and pens ---------------------------------------------------
inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HATCHED = 2;
inline constexpr UINT BS_DIBPATTERNPT = 6;
inline constexpr int HS_HORIZONTAL = 0;
inline constexpr int HS_VERTICAL = 1;
inline constexpr int HS_FDIAGONAL = 2;
inline constexpr int HS_BDIAGONAL = 3;
inline constexpr int HS_CROSS = 4;
inline constexpr int HS_DIAGCROSS = 5;

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
};

WIN_CALLS_BEGIN
HBRUSH CreateSolidBrush(COLORREF colour);
// Hatch lines take the brush colour; the gaps the DC's background colour
// in OPAQUE mode and are left alone in TRANSPARENT mode.
HBRUSH CreateHatchBrush(int hatch, COLORREF colour);
// A packed DIB (header, colour table, bits); the top-left 8 x 8 pixels are
// the pattern. The brush keeps its own copy.
HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage);
// The same from a global memory block (GlobalAlloc); the block is only read.
HBRUSH CreateDIBPatternBrush(HANDLE packedDib, UINT usage);
HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetBrushOrgEx(HDC dc, POINT* point);
WIN_CALLS_END

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
};

WIN_CALLS_BEGIN
// Linux: lines are one pixel wide whatever the width; PS_INSIDEFRAME draws
// as PS_SOLID, other styles fail.
HPEN CreatePen(int style, int width, COLORREF colour);
HPEN CreatePenIndirect(const LOGPEN* logPen);
WIN_CALLS_END

inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOTMERGEPEN = 2;
inline constexpr int R2_MASKNOTPEN = 3;
inline constexpr int R2_NOTCOPYPEN = 4;
inline constexpr int R2_MASKPENNOT = 5;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOTMASKPEN = 8;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_NOTXORPEN = 10;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_MERGENOTPEN = 12;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_MERGEPENNOT = 14;
inline constexpr int R2_MERGEPEN = 15;
inline constexpr int R2_WHITE = 16;
WIN_CALLS_BEGIN
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
// In logical units, as MoveToEx and the drawing calls leave it.
BOOL GetCurrentPositionEx(HDC dc, POINT* position);
// Draws up to, not including, the end point, with the pen and ROP2 mode.
BOOL LineTo(HDC dc, int x, int y);
// Outline with the pen, inside with the brush, both through the ROP2 mode.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// brush may be a system colour index plus one, as on the original.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
WIN_CALLS_END

// ---- Palettes -----------------------------------------------------------
struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};

inline constexpr BYTE PC_RESERVED = 0x01;
inline constexpr BYTE PC_EXPLICIT = 0x02;
inline constexpr BYTE PC_NOCOLLAPSE = 0x04;

inline constexpr UINT SYSPAL_ERROR = 0;
inline constexpr UINT SYSPAL_STATIC = 1;
inline constexpr UINT SYSPAL_NOSTATIC = 2;

WIN_CALLS_BEGIN
HPALETTE CreatePalette(const LOGPALETTE* logPalette);
// A background palette only takes system entries no foreground palette uses.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// Linux: only the 8-bit emulated display realizes palettes; elsewhere
// realizing maps nothing and returns 0. Returns the entries newly mapped.
UINT RealizePalette(HDC dc);
// Changes PC_RESERVED entries only; realized ones change the system
// palette at once, so the screen's colours follow.
BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);
BOOL ResizePalette(HPALETTE palette, UINT entries);
// Resets the palette's mapping so the next RealizePalette maps it afresh.
BOOL UnrealizeObject(HGDIOBJ object);
// A screen without a palette fills in the static colours at both ends of
// its 256 entries, black between, but answers 0 (for a NULL entries
// pointer too).
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetSystemPaletteUse(HDC dc, UINT use);
UINT GetSystemPaletteUse(HDC dc);
WIN_CALLS_END

// ---- Device capabilities and the emulated display -----------------------
inline constexpr int DRIVERVERSION = 0;
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMBRUSHES = 16;
inline constexpr int NUMPENS = 18;
inline constexpr int NUMFONTS = 22;
inline constexpr int NUMCOLORS = 24;
inline constexpr int RASTERCAPS = 38;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int NUMRESERVED = 106;
inline constexpr int COLORRES = 108;
inline constexpr int VREFRESH = 116;
inline constexpr int DESKTOPVERTRES = 117;
inline constexpr int DESKTOPHORZRES = 118;

inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int RC_BITBLT = 0x0001;
inline constexpr int RC_BITMAP64 = 0x0008;
inline constexpr int RC_GDI20_OUTPUT = 0x0010;
inline constexpr int RC_DI_BITMAP = 0x0080;
inline constexpr int RC_PALETTE = 0x0100;
inline constexpr int RC_DIBTODEV = 0x0200;
inline constexpr int RC_STRETCHBLT = 0x0800;
inline constexpr int RC_STRETCHDIB = 0x2000;

WIN_CALLS_BEGIN
// Linux: every DC reports the emulated display (memory DCs included, as
// on the original); the 15-bit mode reports 16 bits per pixel.
int GetDeviceCaps(HDC dc, int index);
WIN_CALLS_END

inline constexpr DWORD DM_BITSPERPEL = 0x00040000;
inline constexpr DWORD DM_PELSWIDTH = 0x00080000;
inline constexpr DWORD DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD DM_DISPLAYFLAGS = 0x00200000;
inline constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

struct DEVMODEA {
  BYTE dmDeviceName[32];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  SHORT dmOrientation;
  SHORT dmPaperSize;
  SHORT dmPaperLength;
  SHORT dmPaperWidth;
  SHORT dmScale;
  SHORT dmCopies;
  SHORT dmDefaultSource;
  SHORT dmPrintQuality;
  SHORT dmColor;
  SHORT dmDuplex;
  SHORT dmYResolution;
  SHORT dmTTOption;
  SHORT dmCollate;
  BYTE dmFormName[32];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};
static_assert(sizeof(DEVMODEA) == 156);

inline constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFFu;
inline constexpr DWORD ENUM_REGISTRY_SETTINGS = 0xFFFFFFFEu;
WIN_CALLS_BEGIN
// Linux: the emulated display offers 640 x 480, 800 x 600 and 1024 x 768
// at 8, 16, 24 and 32 bits, all at 60 Hz; device is NULL or "DISPLAY".
BOOL EnumDisplaySettingsA(LPCSTR device, DWORD modeNumber, DEVMODEA* mode);
WIN_CALLS_END

inline constexpr DWORD CDS_UPDATEREGISTRY = 0x00000001;
inline constexpr DWORD CDS_TEST = 0x00000002;
inline constexpr DWORD CDS_FULLSCREEN = 0x00000004;
inline constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr LONG DISP_CHANGE_RESTART = 1;
inline constexpr LONG DISP_CHANGE_FAILED = -1;
inline constexpr LONG DISP_CHANGE_BADMODE = -2;
inline constexpr LONG DISP_CHANGE_BADFLAGS = -4;
inline constexpr LONG DISP_CHANGE_BADPARAM = -5;
WIN_CALLS_BEGIN
// Linux: switches the emulated display only (the real screen never
// changes) and records the change; NULL goes back to 640 x 480 x 16.
// Windows are not sent WM_DISPLAYCHANGE by this call.
LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags);
WIN_CALLS_END

// ---- System colours ------------------------------------------------------
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
WIN_CALLS_BEGIN
// Linux: the colours of the standard desktop scheme; an unknown index is 0.
DWORD GetSysColor(int index);
// Linux: changes this process's colours only; no WM_SYSCOLORCHANGE is sent.
BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colours);
WIN_CALLS_END

// ---- Regions ------------------------------------------------------------
// Rectangle coordinates may come in either order; a rectangle with no width
// or no height makes an empty region. Regions are freed with DeleteObject.

// Region complexity, the result of the calls that change or measure a region.
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// CombineRgn modes.
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;

inline constexpr DWORD RDH_RECTANGLES = 1;

struct RGNDATAHEADER {
  DWORD dwSize;  // sizeof(RGNDATAHEADER)
  DWORD iType;   // RDH_RECTANGLES
  DWORD nCount;  // rectangles that follow
  DWORD nRgnSize;
  RECT rcBound;
};

// The header followed by nCount RECTs in banded order.
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
};

WIN_CALLS_BEGIN
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
BOOL EqualRgn(HRGN a, HRGN b);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
int GetRgnBox(HRGN region, RECT* box);
// With data null, returns the bytes needed; with count too small, 0;
// otherwise fills data and returns count.
DWORD GetRegionData(HRGN region, DWORD count, RGNDATA* data);
WIN_CALLS_END

// Shaped regions. A pixel belongs to the shape when its centre lies inside,
// so a shape's right and bottom edges are excluded as for rectangles.
// Coordinates beyond +-2^27 are refused (ERROR_INVALID_PARAMETER); only
// the rows -65536..65535 are kept, which covers every drawing surface.
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;
WIN_CALLS_BEGIN
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
// At least two points; the last point joins back to the first.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);

// ---- Clipping ------------------------------------------------------------
// The clip is kept in device coordinates; a region is copied in, so the
// caller may change or delete it afterwards. NULL removes the clip.
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// The bounds of what can be drawn, in logical units.
int GetClipBox(HDC dc, RECT* rect);
WIN_CALLS_END
