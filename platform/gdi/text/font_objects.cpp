// Making fonts: CreateFontIndirectA, CreateFontA and the stock fonts.
#include <cstring>

#include "gdi/dc_access.h"
#include "gdi/text/font_access.h"
#include "win/kernel.h"

using namespace platform::gdi;

namespace {

// The last byte of the copied name is forced to a terminator, so a face name that fills all
// LF_FACESIZE bytes is cut to LF_FACESIZE - 1 characters.
HGDIOBJ InsertFont(const LOGFONTA& logFont, bool stock) {
  auto font = std::make_unique<FontObject>();
  font->logFont = logFont;
  font->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  font->stock = stock;
  return InsertObject(std::move(font));
}

LOGFONTA StockLogFont(LONG height, LONG weight, BYTE charSet, BYTE pitchAndFamily, const char* face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = charSet;
  lf.lfPitchAndFamily = pitchAndFamily;
  // strncpy copies at most LF_FACESIZE - 1 bytes, so the last byte keeps the zero of the cleared
  // LOGFONT and the name always ends.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

// The stock fonts of the original at 96 dots per inch, by their faces and
// cell heights.
LOGFONTA StockFont(int index) {
  // Positive heights ask for whole cells. The one negative height, for DEFAULT_GUI_FONT, asks for
  // an 11-pixel em.
  switch (index) {
    case OEM_FIXED_FONT: return StockLogFont(12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN, "Terminal");
    case ANSI_FIXED_FONT: return StockLogFont(13, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier");
    case ANSI_VAR_FONT:
      return StockLogFont(13, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    case SYSTEM_FIXED_FONT:
      return StockLogFont(15, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Fixedsys");
    case DEFAULT_GUI_FONT:
      return StockLogFont(-11, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    // Any index not matched above gets the bold System face with a 16-pixel cell.
    default:  // SYSTEM_FONT, DEVICE_DEFAULT_FONT
      return StockLogFont(16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System");
  }
}

}  // namespace

namespace platform::gdi::text {

bool IsStockFontIndex(int index) {
  // Stock fonts take the indices from OEM_FIXED_FONT to SYSTEM_FIXED_FONT except DEFAULT_PALETTE,
  // which lies among them, plus DEFAULT_GUI_FONT just past that range.
  return (index >= OEM_FIXED_FONT && index <= SYSTEM_FIXED_FONT && index != DEFAULT_PALETTE) ||
         index == DEFAULT_GUI_FONT;
}

HGDIOBJ MakeStockFont(int index) { return InsertFont(StockFont(index), true); }

namespace {

// The DC's font; the system font should the DC hold none.
FontObject* SelectedFont(const DcObject& dc) {
  // A DC whose font handle finds no font falls back to the stock system font. SelectedLogFont,
  // DcFont and LayoutFont all dereference the result.
  if (FontObject* font = FindFont(dc.state.font)) return font;
  return FindFont(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
}

}  // namespace

const LOGFONTA& SelectedLogFont(const DcObject& dc) { return SelectedFont(dc)->logFont; }

LONG DeviceDistanceX(const DcState& state, LONG logical) {
  // Subtracting the mapped origin turns the position mapping into a distance, and the sign is
  // dropped, so a logical height still gives a positive pixel count when the y axis runs upward.
  const LONG device = ToDevice(state, logical, 0).x - ToDevice(state, 0, 0).x;
  return device < 0 ? -device : device;
}

LONG DeviceDistanceY(const DcState& state, LONG logical) {
  const LONG device = ToDevice(state, 0, logical).y - ToDevice(state, 0, 0).y;
  return device < 0 ? -device : device;
}

LONG LogicalDistanceX(const DcState& state, LONG device) {
  const LONG logical = ToLogical(state, device, 0).x - ToLogical(state, 0, 0).x;
  return logical < 0 ? -logical : logical;
}

LONG LogicalDistanceY(const DcState& state, LONG device) {
  const LONG logical = ToLogical(state, 0, device).y - ToLogical(state, 0, 0).y;
  return logical < 0 ? -logical : logical;
}

namespace {

// A size in logical units as pixels of the DC, keeping its sign (which
// says cell or em height) and never rounding a size to nothing.
LONG DeviceSize(LONG logical, LONG device) {
  // Zero stays zero, which leaves the size to the face. A nonzero size that maps to 0 pixels
  // becomes 1, so -2 logical units at one pixel per ten units gives -1.
  if (logical == 0) return 0;
  const LONG size = device == 0 ? 1 : device;
  return logical < 0 ? -size : size;
}

}  // namespace

RealizedFont* DcFont(const DcObject& dc) {
  FontObject* font = SelectedFont(dc);
  // Sizes are logical units, so the pixels a font is made at follow the
  // DC's mapping.
  const LOGFONTA& logical = font->logFont;
  const LONG height = DeviceSize(logical.lfHeight, DeviceDistanceY(dc.state, logical.lfHeight));
  const LONG width = DeviceSize(logical.lfWidth, DeviceDistanceX(dc.state, logical.lfWidth));
  // The font is realized again only when the pixel size differs from the last one made. Selecting
  // one font into DCs with different mappings in turn therefore rebuilds it on each switch.
  if (!font->realized || font->realizedHeight != height || font->realizedWidth != width) {
    LOGFONTA device = logical;
    device.lfHeight = height;
    device.lfWidth = width;
    // Realize may give null; realized then stays empty, so the next call tries again.
    font->realized = RealizedFont::Realize(device);
    font->realizedHeight = height;
    font->realizedWidth = width;
  }
  if (!font->realized) SetLastError(ERROR_INVALID_HANDLE);
  return font->realized.get();
}

RealizedFont* LayoutFont(const DcObject& dc) {
  RealizedFont* device = DcFont(dc);
  FontObject* font = SelectedFont(dc);
  const LOGFONTA& logical = font->logFont;
  // Under MM_TEXT logical units are pixels, and with height 0 the face chooses the size, so in
  // both cases the DC font already serves for layout.
  if (device == nullptr || logical.lfHeight == 0 || dc.state.mapMode == MM_TEXT) return device;
  // The layout font is made once, from the LOGFONT as given, and is kept regardless of any DC; if
  // it cannot be made, the DC font is used instead.
  if (!font->layout) font->layout = RealizedFont::Realize(logical);
  return font->layout ? font->layout.get() : device;
}

}  // namespace platform::gdi::text

HFONT CreateFontIndirectA(const LOGFONTA* logFont) {
  if (logFont == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The LOGFONT is copied into the new object under the GDI lock, so the caller's struct is not
  // needed afterwards.
  auto lock = LockGdi();
  return static_cast<HFONT>(InsertFont(*logFont, false));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
  // Each DWORD argument keeps only its low byte when it is stored in the BYTE fields below.
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // A null face name leaves the name empty, and ResolveFace then skips the added fonts and picks
  // by pitch and family.
  if (faceName != nullptr) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}
