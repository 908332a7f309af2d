// DDRAW: direct access to display memory, over the layer's emulated display.
//
// The library is built into the layer and reached by name, as the engine
// does: LoadLibraryA("DDRAW.DLL") and GetProcAddress(module, "DirectDrawCreate").
// One driver is offered: the emulated display. The primary surface is the
// emulated screen's pixels; offscreen surfaces are plain memory. Where the
// Linux behaviour differs, the declaration says so in one line.
#pragma once

#include "win/com.h"
#include "win/gdi.h"

// ---- Result codes --------------------------------------------------------
inline constexpr HRESULT MAKE_DDHRESULT(DWORD code) {
  return static_cast<HRESULT>(0x88760000u | code);
}
inline constexpr HRESULT DD_OK = S_OK;
inline constexpr HRESULT DDERR_GENERIC = E_FAIL;
inline constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
inline constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr HRESULT DDERR_ALREADYINITIALIZED = MAKE_DDHRESULT(5);
inline constexpr HRESULT DDERR_CANNOTATTACHSURFACE = MAKE_DDHRESULT(10);
inline constexpr HRESULT DDERR_INVALIDCAPS = MAKE_DDHRESULT(100);
inline constexpr HRESULT DDERR_INVALIDCLIPLIST = MAKE_DDHRESULT(110);
inline constexpr HRESULT DDERR_INVALIDMODE = MAKE_DDHRESULT(120);
inline constexpr HRESULT DDERR_INVALIDOBJECT = MAKE_DDHRESULT(130);
inline constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MAKE_DDHRESULT(145);
inline constexpr HRESULT DDERR_INVALIDRECT = MAKE_DDHRESULT(150);
inline constexpr HRESULT DDERR_NOCLIPLIST = MAKE_DDHRESULT(205);
inline constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = MAKE_DDHRESULT(212);
inline constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MAKE_DDHRESULT(225);
inline constexpr HRESULT DDERR_NORASTEROPHW = MAKE_DDHRESULT(280);
inline constexpr HRESULT DDERR_NOSTRETCHHW = MAKE_DDHRESULT(310);
inline constexpr HRESULT DDERR_NOVSYNCHW = MAKE_DDHRESULT(335);
inline constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = MAKE_DDHRESULT(564);
inline constexpr HRESULT DDERR_SURFACEBUSY = MAKE_DDHRESULT(430);
inline constexpr HRESULT DDERR_SURFACELOST = MAKE_DDHRESULT(450);
inline constexpr HRESULT DDERR_WASSTILLDRAWING = MAKE_DDHRESULT(540);
inline constexpr HRESULT DDERR_XALIGN = MAKE_DDHRESULT(560);
inline constexpr HRESULT DDERR_INVALIDDIRECTDRAWGUID = MAKE_DDHRESULT(561);
inline constexpr HRESULT DDERR_NOCLIPPERATTACHED = MAKE_DDHRESULT(568);
inline constexpr HRESULT DDERR_NOHWND = MAKE_DDHRESULT(569);
inline constexpr HRESULT DDERR_HWNDALREADYSET = MAKE_DDHRESULT(571);
inline constexpr HRESULT DDERR_REGIONTOOSMALL = MAKE_DDHRESULT(580);
inline constexpr HRESULT DDERR_NOTLOCKED = MAKE_DDHRESULT(584);
inline constexpr HRESULT DDERR_WRONGMODE = MAKE_DDHRESULT(587);
inline constexpr HRESULT DDERR_UNSUPPORTEDMODE = MAKE_DDHRESULT(590);
inline constexpr HRESULT DDERR_CANTCREATEDC = MAKE_DDHRESULT(621);
inline constexpr HRESULT DDERR_DCALREADYCREATED = MAKE_DDHRESULT(620);
inline constexpr HRESULT DDERR_NODC = MAKE_DDHRESULT(585);

// ---- Interface identifiers -----------------------------------------------
inline constexpr IID IID_IDirectDraw{0x6C14DB80, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectDraw2{0xB3A6F3E0, 0x2B43, 0x11CF, {0xA2, 0xDE, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};
inline constexpr IID IID_IDirectDrawSurface{
    0x6C14DB81, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectDrawClipper{
    0x6C14DB85, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

// ---- Cooperative levels (SetCooperativeLevel) ------------------------------
inline constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
inline constexpr DWORD DDSCL_ALLOWREBOOT = 0x00000002;
inline constexpr DWORD DDSCL_NOWINDOWCHANGES = 0x00000004;
inline constexpr DWORD DDSCL_NORMAL = 0x00000008;
inline constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;
inline constexpr DWORD DDSCL_ALLOWMODEX = 0x00000040;

// ---- Driver capabilities (DDCAPS.dwCaps, dwCaps2) ------------------------
inline constexpr DWORD DDCAPS_ALIGNBOUNDARYDEST = 0x00000002;
inline constexpr DWORD DDCAPS_ALIGNSIZEDEST = 0x00000004;
inline constexpr DWORD DDCAPS_ALIGNBOUNDARYSRC = 0x00000008;
inline constexpr DWORD DDCAPS_ALIGNSIZESRC = 0x00000010;
inline constexpr DWORD DDCAPS_ALIGNSTRIDE = 0x00000020;
inline constexpr DWORD DDCAPS_BLT = 0x00000040;
inline constexpr DWORD DDCAPS_BLTQUEUE = 0x00000080;
inline constexpr DWORD DDCAPS_BLTFOURCC = 0x00000100;
inline constexpr DWORD DDCAPS_BLTSTRETCH = 0x00000200;
inline constexpr DWORD DDCAPS_GDI = 0x00000400;
inline constexpr DWORD DDCAPS_PALETTE = 0x00008000;
inline constexpr DWORD DDCAPS_PALETTEVSYNC = 0x00010000;
inline constexpr DWORD DDCAPS_READSCANLINE = 0x00020000;
inline constexpr DWORD DDCAPS_VBI = 0x00080000;
inline constexpr DWORD DDCAPS_COLORKEY = 0x00400000;
inline constexpr DWORD DDCAPS_BLTCOLORFILL = 0x04000000;
inline constexpr DWORD DDCAPS_CANCLIP = 0x20000000;
inline constexpr DWORD DDCAPS_CANCLIPSTRETCHED = 0x40000000;
inline constexpr DWORD DDCAPS_CANBLTSYSMEM = 0x80000000;

inline constexpr DWORD DDCAPS2_CERTIFIED = 0x00000001;
inline constexpr DWORD DDCAPS2_NO2DDURING3DSCENE = 0x00000002;

// ---- Surface description fields present (DDSURFACEDESC.dwFlags) ------------
inline constexpr DWORD DDSD_CAPS = 0x00000001;
inline constexpr DWORD DDSD_HEIGHT = 0x00000002;
inline constexpr DWORD DDSD_WIDTH = 0x00000004;
inline constexpr DWORD DDSD_PITCH = 0x00000008;
inline constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
inline constexpr DWORD DDSD_LPSURFACE = 0x00000800;
inline constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;
inline constexpr DWORD DDSD_REFRESHRATE = 0x00040000;

// ---- Surface capabilities (DDSCAPS.dwCaps) ---------------------------------
inline constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
inline constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
inline constexpr DWORD DDSCAPS_FLIP = 0x00000010;
inline constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020;
inline constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
inline constexpr DWORD DDSCAPS_PALETTE = 0x00000100;
inline constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
inline constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
inline constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
inline constexpr DWORD DDSCAPS_VISIBLE = 0x00008000;
inline constexpr DWORD DDSCAPS_WRITEONLY = 0x00010000;
inline constexpr DWORD DDSCAPS_OWNDC = 0x00040000;
inline constexpr DWORD DDSCAPS_MODEX = 0x00200000;
inline constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;

// ---- Pixel formats (DDPIXELFORMAT.dwFlags) -------------------------------
inline constexpr DWORD DDPF_ALPHAPIXELS = 0x00000001;
inline constexpr DWORD DDPF_FOURCC = 0x00000004;
inline constexpr DWORD DDPF_PALETTEINDEXED4 = 0x00000008;
inline constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
inline constexpr DWORD DDPF_RGB = 0x00000040;

// ---- Blt flags ---------------------------------------------------------------
inline constexpr DWORD DDBLT_ALPHADEST = 0x00000001;
inline constexpr DWORD DDBLT_ASYNC = 0x00000200;
inline constexpr DWORD DDBLT_COLORFILL = 0x00000400;
inline constexpr DWORD DDBLT_DDFX = 0x00000800;
inline constexpr DWORD DDBLT_KEYDEST = 0x00002000;
inline constexpr DWORD DDBLT_KEYSRC = 0x00008000;
inline constexpr DWORD DDBLT_ROP = 0x00020000;
inline constexpr DWORD DDBLT_WAIT = 0x01000000;

// ---- Lock flags --------------------------------------------------------------
inline constexpr DWORD DDLOCK_SURFACEMEMORYPTR = 0x00000000;
inline constexpr DWORD DDLOCK_WAIT = 0x00000001;
inline constexpr DWORD DDLOCK_EVENT = 0x00000002;
inline constexpr DWORD DDLOCK_READONLY = 0x00000010;
inline constexpr DWORD DDLOCK_WRITEONLY = 0x00000020;

// ---- Vertical blank (WaitForVerticalBlank) --------------------------------
inline constexpr DWORD DDWAITVB_BLOCKBEGIN = 0x00000001;
inline constexpr DWORD DDWAITVB_BLOCKBEGINEVENT = 0x00000002;
inline constexpr DWORD DDWAITVB_BLOCKEND = 0x00000004;

// ---- Structures --------------------------------------------------------------
struct DDSCAPS {
  DWORD dwCaps;
};

struct DDPIXELFORMAT {
  DWORD dwSize;  // sizeof(DDPIXELFORMAT)
  DWORD dwFlags;
  DWORD dwFourCC;
  DWORD dwRGBBitCount;
  DWORD dwRBitMask;
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;
};

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
};

struct DDSURFACEDESC {
  DWORD dwSize;  // sizeof(DDSURFACEDESC)
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch;  // bytes from one row to the next lower one; rows run top-down
  DWORD dwBackBufferCount;
  DWORD dwRefreshRate;
  DWORD dwAlphaBitDepth;
  DWORD dwReserved;
  void* lpSurface;  // the top row, while locked
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS ddsCaps;
};

struct DDCAPS {
  DWORD dwSize;  // sizeof(DDCAPS)
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCKeyCaps;
  DWORD dwFXCaps;
  DWORD dwFXAlphaCaps;
  DWORD dwPalCaps;
  DWORD dwSVCaps;
  DWORD dwVidMemTotal;
  DWORD dwVidMemFree;
  DWORD dwMaxVisibleOverlays;
  DWORD dwCurrVisibleOverlays;
  DWORD dwNumFourCCCodes;
  DWORD dwAlignBoundarySrc;
  DWORD dwAlignSizeSrc;
  DWORD dwAlignBoundaryDest;
  DWORD dwAlignSizeDest;
  DWORD dwAlignStrideAlign;
  DWORD dwRops[8];  // one bit per supported raster operation (its high byte)
  DDSCAPS ddsCaps;
  DWORD dwMinOverlayStretch;
  DWORD dwMaxOverlayStretch;
  DWORD dwMinLiveVideoStretch;
  DWORD dwMaxLiveVideoStretch;
  DWORD dwMinHwCodecStretch;
  DWORD dwMaxHwCodecStretch;
  DWORD dwReserved1;
  DWORD dwReserved2;
  DWORD dwReserved3;
  DWORD dwSVBCaps;
  DWORD dwSVBCKeyCaps;
  DWORD dwSVBFXCaps;
  DWORD dwSVBRops[8];
  DWORD dwVSBCaps;
  DWORD dwVSBCKeyCaps;
  DWORD dwVSBFXCaps;
  DWORD dwVSBRops[8];
  DWORD dwSSBCaps;
  DWORD dwSSBCKeyCaps;
  DWORD dwSSBFXCaps;
  DWORD dwSSBRops[8];
  DWORD dwReserved4;
  DWORD dwReserved5;
  DWORD dwReserved6;
};

struct DDBLTFX {
  DWORD dwSize;  // sizeof(DDBLTFX)
  DWORD dwDDFX;
  DWORD dwROP;  // a GDI raster operation (SRCCOPY, ...) with DDBLT_ROP
  DWORD dwDDROP;
  DWORD dwRotationAngle;
  DWORD dwZBufferOpCode;
  DWORD dwZBufferLow;
  DWORD dwZBufferHigh;
  DWORD dwZBufferBaseDest;
  DWORD dwZDestConstBitDepth;
  DWORD dwZDestConst;
  DWORD dwZSrcConstBitDepth;
  DWORD dwZSrcConst;
  DWORD dwAlphaEdgeBlendBitDepth;
  DWORD dwAlphaEdgeBlend;
  DWORD dwReserved;
  DWORD dwAlphaDestConstBitDepth;
  DWORD dwAlphaDestConst;
  DWORD dwAlphaSrcConstBitDepth;
  DWORD dwAlphaSrcConst;
  DWORD dwFillColor;  // a raw pixel value of the destination's format, with DDBLT_COLORFILL
  DDCOLORKEY ddckDestColorkey;
  DDCOLORKEY ddckSrcColorkey;
};

using LPDDSCAPS = DDSCAPS*;
using LPDDPIXELFORMAT = DDPIXELFORMAT*;
using LPDDSURFACEDESC = DDSURFACEDESC*;
using LPDDCAPS = DDCAPS*;
using LPDDBLTFX = DDBLTFX*;

// EnumDisplayModes: the callback answers DDENUMRET_OK for more modes.
inline constexpr HRESULT DDENUMRET_CANCEL = 0;
inline constexpr HRESULT DDENUMRET_OK = 1;
inline constexpr DWORD DDEDM_REFRESHRATES = 0x00000001;
using LPDDENUMMODESCALLBACK = HRESULT (*)(DDSURFACEDESC* mode, void* context);

// ---- Interfaces --------------------------------------------------------------
class IDirectDrawSurface;
class IDirectDrawClipper;

// A window's visible client area, handed to blits onto the primary surface.
class IDirectDrawClipper : public IUnknown {
 public:
  // Screen coordinates. Linux: visible means inside the emulated screen and
  // not under a top-level window made later (the layer keeps no other z-order).
  virtual HRESULT GetClipList(RECT* rect, RGNDATA* clipList, DWORD* size) = 0;
  virtual HRESULT GetHWnd(HWND* window) = 0;
  // Linux: compares with the area the last GetClipList reported.
  virtual HRESULT IsClipListChanged(BOOL* changed) = 0;
  virtual HRESULT SetHWnd(DWORD flags, HWND window) = 0;

 protected:
  ~IDirectDrawClipper() = default;
};

// The primary surface is the emulated screen in the display mode it was
// made for: top-down rows at lPitch, in the display's pixel format as
// GetDisplayMode and GetSurfaceDesc report it. The shown top-level windows
// sit on it at their screen positions: reading it (Lock, GetDC, Blt from
// it) sees their pixels, and what is written to it (Unlock, ReleaseDC, Blt
// onto it) goes into the windows under the written area. Offscreen
// surfaces are top-down too, rows padded to 4 bytes.
class IDirectDrawSurface : public IUnknown {
 public:
  // Rects are right/bottom exclusive; null means the whole surface. Without
  // DDBLT_WAIT a busy surface answers DDERR_WASSTILLDRAWING. Linux: drawn at
  // once in software (DDBLT_ASYNC too), formats converted; ROPs that need a
  // pattern answer DDERR_NORASTEROPHW; a rect wider or taller than 2^31 - 1
  // (possible off a clipped surface) answers DDERR_INVALIDRECT.
  virtual HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags,
                      DDBLTFX* effects) = 0;
  virtual HRESULT GetCaps(DDSCAPS* caps) = 0;
  virtual HRESULT GetClipper(IDirectDrawClipper** clipper) = 0;
  // Linux: offscreen, a memory DC holding the surface as a DIB section;
  // primary, a "DISPLAY" DC. Lock and Blt fail while it is out.
  virtual HRESULT GetDC(HDC* dc) = 0;
  virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) = 0;
  virtual HRESULT IsLost() = 0;
  // desc receives lpSurface (the rect's first pixel; null rect: the top row)
  // and lPitch. Linux: one lock at a time per surface; DDLOCK_WAIT only
  // matters to the busy test hook.
  virtual HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT ReleaseDC(HDC dc) = 0;
  // Linux: an offscreen surface keeps its pixels; the primary answers
  // DDERR_WRONGMODE once the display mode differs from the one it was made in.
  virtual HRESULT Restore() = 0;
  virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
  // surfaceData: null or the pointer Lock gave.
  virtual HRESULT Unlock(void* surfaceData) = 0;

 protected:
  ~IDirectDrawSurface() = default;
};

// The methods both versions of the DirectDraw object share.
class IDirectDrawCommon : public IUnknown {
 public:
  virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) = 0;
  // Linux: video memory is ordinary memory and never runs out; offscreen
  // formats: 8 bits palette-indexed (the display's palette), 16 bits 5-5-5
  // or 5-6-5, 24 or 32 bits 8-8-8; others give DDERR_UNSUPPORTEDMODE.
  virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown* outer) = 0;
  // Linux: the emulated driver (platform/testing/directdraw.h can change what it reports).
  virtual HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) = 0;
  virtual HRESULT GetDisplayMode(DDSURFACEDESC* desc) = 0;
  // Each mode the display offers that matches what the filter's dwFlags
  // name (width, height, refresh rate, pixel format's bit count); a null
  // filter matches all. Linux: the emulated display's modes at 60 Hz.
  virtual HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC* filter, void* context,
                                   LPDDENUMMODESCALLBACK callback) = 0;
  // Linux: a 60 Hz schedule on the layer's clock, not the real screen's;
  // E_NOTIMPL when tests have taken the vertical blank away.
  virtual HRESULT GetVerticalBlankStatus(BOOL* inBlank) = 0;
  // Puts back the mode before this object's first SetDisplayMode.
  virtual HRESULT RestoreDisplayMode() = 0;
  // Linux: exclusive levels need a window; the level is recorded, nothing
  // else changes (the window keeps its size and place).
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  // Linux: waits on the layer's clock (a manual clock must be advanced).
  virtual HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) = 0;

 protected:
  ~IDirectDrawCommon() = default;
};

class IDirectDraw : public IDirectDrawCommon {
 public:
  // Linux: switches the emulated display only (as ChangeDisplaySettingsA).
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) = 0;

 protected:
  ~IDirectDraw() = default;
};

class IDirectDraw2 : public IDirectDrawCommon {
 public:
  // Linux: switches the emulated display only (as ChangeDisplaySettingsA,
  // recorded, windows told); refreshRate is ignored; refused with
  // DDERR_SURFACEBUSY while a surface of this object is locked.
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                                 DWORD flags) = 0;
  // Linux: a fixed 8 MB, all free.
  virtual HRESULT GetAvailableVidMem(DDSCAPS* caps, DWORD* total, DWORD* free) = 0;

 protected:
  ~IDirectDraw2() = default;
};

using LPDIRECTDRAW = IDirectDraw*;
using LPDIRECTDRAW2 = IDirectDraw2*;
using LPDIRECTDRAWSURFACE = IDirectDrawSurface*;
using LPDIRECTDRAWCLIPPER = IDirectDrawClipper*;

WIN_CALLS_BEGIN
// ---- Entry point -----------------------------------------------------------
// driver: null (the display); outer must be null. Exported by the built-in
// module "DDRAW"; the engine looks it up by name.
HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer);
WIN_CALLS_END
using LPDIRECTDRAWCREATE = HRESULT (*)(GUID* driver, IDirectDraw** directDraw, IUnknown* outer);
