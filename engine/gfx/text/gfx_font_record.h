// The record behind a GfxFont handle, shared by the font and port sources.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/gfx_state.h"

namespace vorlak::gfx {

inline constexpr std::size_t kFontFaceLength = 31;
inline constexpr char kDefaultFaceName[] = "DEFAULT";

struct FontRecord {
  FontRegistry::Registration registration;  // its handle while it lives
  FontRecord* next = nullptr;  // the manager's ring, newest first
  FontRecord* previous = nullptr;
  std::uint16_t useCount = 0;  // ports that have it selected
  std::int16_t size = 0;       // character height in logical units
  std::uint16_t style = 0;     // kGfxFontBold, kGfxFontItalic, kGfxFontUnderline
  char face[kFontFaceLength + 1] = {};
};

// The live font the handle names (null names the default font), or null
// with the last error 10855.
FontRecord* CheckFont(GfxFont* handle);
// The handle of a font, or null for none.
inline GfxFont* HandleOf(const FontRecord* font) { return font != nullptr ? font->registration.handle() : nullptr; }

// Moves a holder's use (a port's font field) from the font it held to
// another (null: to none).
inline void HoldFont(FontRecord*& held, FontRecord* font) {
  if (font != nullptr) ++font->useCount;
  if (held != nullptr) --held->useCount;
  held = font;
}

// The default font of the manager's start; the error on failure.
GfxErr MakeDefaultFont();
// Every font, selected or not (the manager's stop, after its ports).
void DisposeAllFonts();

}  // namespace vorlak::gfx
