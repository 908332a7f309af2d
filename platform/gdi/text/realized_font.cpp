#include "gdi/text/realized_font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

namespace platform::gdi::text {
namespace {

// A height of 0 asks for the default cell; larger heights are held to a
// size a glyph cache can afford.
constexpr int kDefaultCellHeight = 16;
constexpr int kLargestHeight = 2048;

// The characters 0x80-0x9F of the ANSI code page (Windows-1252); the rest
// are the same as Latin-1. Unassigned ones stay as they are.
constexpr std::array<std::uint16_t, 32> kAnsiHigh{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

FT_ULong AnsiToUnicode(unsigned char c) { return c >= 0x80 && c <= 0x9F ? kAnsiHigh[c - 0x80] : c; }

int Scale(long fontUnits, int ppem, int unitsPerEm) {
  return static_cast<int>(std::lround(static_cast<double>(fontUnits) * ppem / unitsPerEm));
}

int RequestedHeight(const LOGFONTA& logFont) {
  const long long h = logFont.lfHeight == 0 ? kDefaultCellHeight : logFont.lfHeight;
  return static_cast<int>(std::clamp<long long>(h, -kLargestHeight, kLargestHeight));
}

using Key = std::tuple<std::string, long, bool, bool, int>;

std::map<Key, std::weak_ptr<RealizedFont>>& Cache() {
  static std::map<Key, std::weak_ptr<RealizedFont>> cache;
  return cache;
}

// The slant of a synthesised italic (about 12 degrees), in 16.16.
constexpr FT_Fixed kSlant = 0x0366A;

}  // namespace

std::shared_ptr<RealizedFont> RealizedFont::Realize(const LOGFONTA& logFont) {
  const std::optional<ResolvedFace> resolved = ResolveFace(logFont);
  if (!resolved) return nullptr;
  const int height = RequestedHeight(logFont);
  auto lock = LockFreeType();
  const Key key{resolved->file.path, resolved->file.index, resolved->embolden, resolved->slant, height};
  auto& cache = Cache();
  if (auto it = cache.find(key); it != cache.end()) {
    if (auto shared = it->second.lock()) return shared;
  }
  FaceHandle face = OpenFace(resolved->file.path, resolved->file.index);
  if (!face) return nullptr;
  auto font = std::make_shared<RealizedFont>(std::move(face), *resolved, height);
  std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
  cache[key] = font;
  return font;
}

RealizedFont::RealizedFont(FaceHandle face, const ResolvedFace& resolved, int requestedHeight)
    : face_(std::move(face)), embolden_(resolved.embolden), slant_(resolved.slant) {
  FT_Face f = face_.get();
  if (FT_Select_Charmap(f, FT_ENCODING_UNICODE) == 0) {
    charMap_ = CharMap::Unicode;
  } else if (FT_Select_Charmap(f, FT_ENCODING_MS_SYMBOL) == 0) {
    charMap_ = CharMap::Symbol;
  } else {
    charMap_ = CharMap::Raw;
    if (f->num_charmaps > 0) FT_Set_Charmap(f, f->charmaps[0]);
  }
  metrics_.symbol = charMap_ == CharMap::Symbol;
  metrics_.fixedPitch = FT_IS_FIXED_WIDTH(f);
  metrics_.outline = FT_IS_SCALABLE(f);
  if (metrics_.outline) {
    SetOutlineSize(requestedHeight);
  } else {
    SetBitmapSize(requestedHeight);
  }
}

// An outline face is sized as on the original: a negative height is the em
// in pixels and the cell follows from the face's Windows ascent and descent;
// a positive height is the cell itself.
void RealizedFont::SetOutlineSize(int requestedHeight) {
  FT_Face f = face_.get();
  const int unitsPerEm = std::max<int>(f->units_per_EM, 1);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
  long winAscent = os2 != nullptr ? os2->usWinAscent : f->ascender;
  long winDescent = os2 != nullptr ? os2->usWinDescent : -f->descender;
  if (winAscent + winDescent <= 0) {
    winAscent = unitsPerEm * 4 / 5;
    winDescent = unitsPerEm - winAscent;
  }
  const long cellUnits = winAscent + winDescent;
  int ppem;
  if (requestedHeight < 0) {
    ppem = -requestedHeight;
    metrics_.ascent = Scale(winAscent, ppem, unitsPerEm);
    metrics_.descent = Scale(winDescent, ppem, unitsPerEm);
  } else {
    // A file whose cell is a sliver of its em would ask for glyphs of
    // millions of pixels; the em is held to the largest height.
    ppem = std::clamp(Scale(requestedHeight, unitsPerEm, static_cast<int>(cellUnits)), 1, kLargestHeight);
    metrics_.ascent = Scale(winAscent, requestedHeight, static_cast<int>(cellUnits));
    metrics_.descent = requestedHeight - metrics_.ascent;
  }
  FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(ppem));
  metrics_.emHeight = ppem;
  if (hhea != nullptr) {
    const long typoExtra = hhea->Line_Gap - (cellUnits - (hhea->Ascender - hhea->Descender));
    metrics_.externalLeading = std::max(0, Scale(typoExtra, ppem, unitsPerEm));
  }
  metrics_.aveCharWidth = os2 != nullptr && os2->xAvgCharWidth > 0 ? Scale(os2->xAvgCharWidth, ppem, unitsPerEm)
                                                                   : GlyphOf('x').advance;
  metrics_.maxCharWidth = Scale(f->max_advance_width, ppem, unitsPerEm) + (embolden_ ? 1 : 0);
  metrics_.underlineOffset = std::max(1, Scale(-f->underline_position, ppem, unitsPerEm));
  metrics_.underlineThickness = std::max(1, Scale(f->underline_thickness, ppem, unitsPerEm));
}

// A bitmap face has fixed sizes: the one whose cell is nearest the request.
void RealizedFont::SetBitmapSize(int requestedHeight) {
  FT_Face f = face_.get();
  const int wanted = std::abs(requestedHeight);
  int best = 0;
  for (int i = 1; i < f->num_fixed_sizes; ++i) {
    if (std::abs(f->available_sizes[i].height - wanted) < std::abs(f->available_sizes[best].height - wanted)) best = i;
  }
  if (f->num_fixed_sizes > 0) FT_Select_Size(f, best);
  const FT_Size_Metrics& m = f->size->metrics;
  metrics_.ascent = static_cast<int>((m.ascender + 63) >> 6);
  metrics_.descent = static_cast<int>((-m.descender + 63) >> 6);
  metrics_.emHeight = static_cast<int>(m.y_ppem);
  metrics_.maxCharWidth = static_cast<int>((m.max_advance + 63) >> 6);
  metrics_.aveCharWidth = GlyphOf('x').advance;
  metrics_.underlineOffset = std::max(1, metrics_.descent / 2);
  metrics_.underlineThickness = 1;
}

FT_UInt RealizedFont::GlyphIndex(unsigned char character) const {
  FT_Face f = face_.get();
  switch (charMap_) {
    case CharMap::Unicode:
      return FT_Get_Char_Index(f, AnsiToUnicode(character));
    case CharMap::Symbol:
      // Symbol faces keep their characters at 0xF000 up, some at the plain code.
      if (const FT_UInt index = FT_Get_Char_Index(f, 0xF000u | character)) return index;
      return FT_Get_Char_Index(f, character);
    case CharMap::Raw:
      break;
  }
  return FT_Get_Char_Index(f, character);
}

const Glyph& RealizedFont::GlyphOf(unsigned char character) {
  std::optional<Glyph>& slot = glyphs_[character];
  if (!slot) {
    auto lock = LockFreeType();
    slot = Render(character);
  }
  return *slot;
}

Glyph RealizedFont::Render(unsigned char character) {
  Glyph glyph;
  FT_Face f = face_.get();
  if (FT_Load_Glyph(f, GlyphIndex(character), FT_LOAD_TARGET_MONO) != 0) return glyph;
  FT_GlyphSlot slot = f->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (embolden_) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
    if (slant_) {
      FT_Matrix shear{0x10000, kSlant, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
  }
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return glyph;
  glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6) + (embolden_ ? 1 : 0);
  const FT_Bitmap& bitmap = slot->bitmap;
  // Colour bitmaps (emoji faces) have no ink this drawing can use.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return glyph;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.rows = static_cast<int>(bitmap.rows);
  glyph.ink.assign(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows), 0);
  for (int y = 0; y < glyph.rows; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    for (int x = 0; x < glyph.width; ++x) {
      const bool inked = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0
                                                                 : row[x] >= 128;
      glyph.ink[static_cast<std::size_t>(y * glyph.width + x)] = inked ? 1 : 0;
    }
  }
  return glyph;
}

}  // namespace platform::gdi::text
