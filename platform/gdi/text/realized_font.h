// A font made ready to draw: its face opened at its pixel size, its cell
// metrics and its glyphs rendered one bit per pixel (never smoothed, so
// text on palette surfaces keeps exact colours). Fonts that resolve to the
// same face and size share one. (GDI lock held for every call.)
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gdi/text/face_resolver.h"
#include "gdi/text/freetype_library.h"
#include "win/gdi.h"

namespace platform::gdi::text {

// The cell the font's characters stand in, in pixels.
struct FontMetrics {
  int ascent = 0;
  int descent = 0;
  int emHeight = 0;
  int externalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  int underlineOffset = 0;  // rows from the baseline down to the underline's top
  int underlineThickness = 1;
  bool outline = false;  // a scalable face, as TrueType on the original
  bool fixedPitch = false;
  bool symbol = false;
  int Height() const { return ascent + descent; }
};

struct Glyph {
  int advance = 0;
  // The ink box relative to the pen on the baseline: left columns to its
  // first column, top rows above the baseline to its first row.
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> ink;  // width * rows, 1 where the glyph is drawn
  bool Inked(int x, int y) const { return ink[static_cast<std::size_t>(y * width + x)] != 0; }
};

class RealizedFont {
 public:
  // Null when no face can be found or read.
  static std::shared_ptr<RealizedFont> Realize(const LOGFONTA& logFont);

  const FontMetrics& Metrics() const { return metrics_; }
  // The glyph of a character of the ANSI code page.
  const Glyph& GlyphOf(unsigned char character);

  // Use Realize; public for make_shared. (FreeType lock held.)
  RealizedFont(FaceHandle face, const ResolvedFace& resolved, int requestedHeight);

 private:
  enum class CharMap { Unicode, Symbol, Raw };
  void SetOutlineSize(int requestedHeight);
  void SetBitmapSize(int requestedHeight);
  FT_UInt GlyphIndex(unsigned char character) const;
  Glyph Render(unsigned char character);

  FaceHandle face_;
  bool embolden_ = false;
  bool slant_ = false;
  CharMap charMap_ = CharMap::Unicode;
  FontMetrics metrics_;
  std::array<std::optional<Glyph>, 256> glyphs_;
};

}  // namespace platform::gdi::text
