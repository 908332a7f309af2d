// Engine fonts: face, size and style records in the manager's ring, and
// their selection into the current port.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "gfx/text/gfx_font_record.h"
#include "gfx/port/port_record.h"
#include "gfx/record_ring.h"

namespace vorlak::gfx {
namespace {

FontRegistry& Fonts() {
  static FontRegistry fonts;
  return fonts;
}

// Null, empty and "default" in any case (e.g. "dEfAuLt") all name the default face; "Defaults"
// does not, because strcasecmp compares the whole string.
bool NamesDefaultFace(const char* face) {
  return face == nullptr || face[0] == '\0' || strcasecmp(face, "default") == 0;
}

// The record gets its handle before it joins the ring, so a failed registration leaves the ring
// untouched. Every path sets the last error.
FontRecord* NewFont(const char* face, std::int16_t size, std::uint16_t style) {
  auto* font = new (std::nothrow) FontRecord();
  if (font == nullptr) {
    SetError(kGfxErrNoMemory);
    return nullptr;
  }
  const char* name = NamesDefaultFace(face) ? kDefaultFaceName : face;
  // Copies at most kFontFaceLength (31) bytes, so a 40-character name keeps its first 31. The face
  // array is one byte longer and zero-initialised, so the copy stays terminated.
  std::memcpy(font->face, name, std::min(std::strlen(name), kFontFaceLength));
  font->size = size;
  font->style = style;
  if (font->registration.Register(Fonts(), *font) == nullptr) {
    delete font;
    SetError(kGfxErrNoMemory);
    return nullptr;
  }
  LinkIntoRing(State().fontRing, font);
  SetError(0);
  return font;
}

void DestroyFont(FontRecord* font) {
  // Unlinks before deleting, so the ring never holds a freed record.
  UnlinkFromRing(State().fontRing, font);
  delete font;
}

}  // namespace

FontRecord* CheckFont(GfxFont* handle) {
  // Null stands for the default font only once one has been made. Before that, null falls through
  // to the registry lookup and fails there.
  if (handle == nullptr && State().defaultFont != nullptr) return State().defaultFont;
  FontRecord* font = Fonts().Find(handle);
  if (font == nullptr) SetError(kGfxErrBadFont);
  return font;
}

GfxErr MakeDefaultFont() {
  FontRecord* font = NewFont(nullptr, 0, 0);
  if (font == nullptr) return gfxGetError();
  State().defaultFont = font;
  return 0;
}

void DisposeAllFonts() {
  while (State().fontRing != nullptr) DestroyFont(State().fontRing);
  State().defaultFont = nullptr;
}

}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxFont* gfxNewFont(const char* face, std::int16_t size, std::uint16_t style) {
  return HandleOf(NewFont(face, size, style));
}

GfxErr gfxDisposeFont(GfxFont* handle) {
  // The default font is the manager's own: ports fall back on it, so it
  // lives as long as the manager.
  if (handle == nullptr || handle == HandleOf(State().defaultFont)) return SetError(kGfxErrBadFont);
  FontRecord* font = CheckFont(handle);
  if (font == nullptr) return kGfxErrBadFont;
  // useCount counts the ports whose font field holds this record, through HoldFont.
  if (font->useCount != 0) return SetError(kGfxErrFontInUse);
  DestroyFont(font);
  return SetError(0);
}

GfxFont* gfxSetFont(GfxFont* handle) {
  FontRecord* font = CheckFont(handle);
  if (font == nullptr) return kGfxFontFailed;
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxFontFailed;
  FontRecord* previous = port->font;
  // A system font is built only for a port that holds a device context, and not when the same font
  // is set again. A port without one still records the font below.
  if (font != previous && port->dc != nullptr) {
    if (const GfxErr error = SelectPortFont(*port, *font); error != 0) {
      SetError(error);
      return kGfxFontFailed;
    }
  }
  // When font equals previous, the count goes up and then down, so it ends unchanged.
  HoldFont(port->font, font);
  SetError(0);
  // The default font is answered as null. Passing the answer back to gfxSetFont therefore restores
  // the earlier selection.
  return previous == State().defaultFont ? nullptr : HandleOf(previous);
}
