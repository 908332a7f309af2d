// Measuring text: GetTextMetricsA, GetCharABCWidthsA, GetTextExtentPointA.
#include <cstdlib>
#include <string_view>

#include "gdi/text/font_access.h"
#include "gdi/text/text_layout.h"
#include "win/kernel.h"

using namespace platform::gdi;
using namespace platform::gdi::text;

namespace {

// The first and last characters, the one drawn for a missing character and
// the break, as the original's ANSI outline faces report them.
constexpr BYTE kFirstChar = 30;
constexpr BYTE kLastChar = 255;
constexpr BYTE kDefaultChar = 31;
constexpr int kDotsPerInch = 96;

// Family bits the LOGFONT names are reported as given. With FF_DONTCARE the face decides:
// FF_MODERN for fixed pitch, otherwise FF_SWISS.
BYTE FamilyBits(const LOGFONTA& lf, const FontMetrics& m) {
  if ((lf.lfPitchAndFamily & 0xF0) != FF_DONTCARE) return lf.lfPitchAndFamily & 0xF0;
  return m.fixedPitch ? FF_MODERN : FF_SWISS;
}

TEXTMETRICA MetricsOf(const LOGFONTA& lf, const FontMetrics& m) {
  TEXTMETRICA tm{};
  tm.tmHeight = m.Height();
  tm.tmAscent = m.ascent;
  tm.tmDescent = m.descent;
  // Internal leading is the cell minus the em: a 23-pixel cell with a 20-pixel em leaves 3.
  tm.tmInternalLeading = m.Height() - m.emHeight;
  tm.tmExternalLeading = m.externalLeading;
  tm.tmAveCharWidth = m.aveCharWidth;
  tm.tmMaxCharWidth = m.maxCharWidth;
  // FW_DONTCARE (0) is reported as FW_NORMAL; any other weight is echoed from the LOGFONT, not
  // read from the face.
  tm.tmWeight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = kDotsPerInch;
  tm.tmDigitizedAspectY = kDotsPerInch;
  tm.tmFirstChar = kFirstChar;
  tm.tmLastChar = kLastChar;
  tm.tmDefaultChar = kDefaultChar;
  tm.tmBreakChar = kBreakCharacter;
  tm.tmItalic = lf.lfItalic != 0 ? 1 : 0;
  tm.tmUnderlined = lf.lfUnderline != 0 ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut != 0 ? 1 : 0;
  // The low bit set means variable pitch, as on the original.
  tm.tmPitchAndFamily = static_cast<BYTE>(FamilyBits(lf, m) | (m.fixedPitch ? 0 : TMPF_FIXED_PITCH) |
                                          (m.outline ? TMPF_VECTOR | TMPF_TRUETYPE : 0));
  // A symbol face reports SYMBOL_CHARSET whatever was asked; otherwise DEFAULT_CHARSET reads as
  // ANSI_CHARSET and any other set is echoed.
  if (m.symbol) {
    tm.tmCharSet = SYMBOL_CHARSET;
  } else {
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
  }
  return tm;
}

}  // namespace

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
  if (metrics == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDcFont(dc, FALSE, [metrics](DcObject& context, RealizedFont& font) {
    *metrics = MetricsOf(SelectedLogFont(context), font.Metrics());
    // The font was made in pixels; its caller measures in logical units.
    const DcState& state = context.state;
    // The values are in the pixels of DcFont. Each is converted back as a distance, so an axis
    // that runs upward still gives positive values.
    for (LONG* y : {&metrics->tmHeight, &metrics->tmAscent, &metrics->tmDescent, &metrics->tmInternalLeading,
                    &metrics->tmExternalLeading}) {
      *y = LogicalDistanceY(state, *y);
    }
    for (LONG* x : {&metrics->tmAveCharWidth, &metrics->tmMaxCharWidth, &metrics->tmOverhang}) {
      *x = LogicalDistanceX(state, *x);
    }
    return TRUE;
  });
}

BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths) {
  // Characters run from 0 to 255 only, and widths needs last - first + 1 entries; first equal to
  // last asks for one.
  if (widths == nullptr || first > last || last > 0xFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDcFont(dc, FALSE, [=](DcObject& context, RealizedFont& font) {
    // Only outline faces answer. A bitmap face fails after the DC and font checks have passed.
    if (!font.Metrics().outline) return FALSE;
    // Logical units, from the font laid out at its logical size as the
    // extents are.
    RealizedFont& layout = *LayoutFont(context);
    for (UINT c = first; c <= last; ++c) {
      const Glyph& glyph = layout.GlyphOf(static_cast<unsigned char>(c));
      // A blank glyph (width 0) has no A space, so its whole advance goes into C: A 0, B 0, C
      // equal to the advance.
      const int a = glyph.width > 0 ? glyph.left : 0;
      widths[c - first] = ABC{a, static_cast<UINT>(glyph.width), glyph.advance - a - glyph.width};
    }
    return TRUE;
  });
}

BOOL GetTextExtentPointA(HDC dc, LPCSTR text, int count, SIZE* size) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // ValidText is checked before the DC, so a bad count fails even when the DC is bad too.
  if (!ValidText(text, count)) return FALSE;
  return WithDcFont(dc, FALSE, [=](DcObject& context, RealizedFont& font) {
    const std::string_view chars(text == nullptr ? "" : text, static_cast<std::size_t>(count));
    // The width comes from the font at its logical size. The height is the device font's cell
    // converted back to logical units, and abs covers a run whose width comes out negative.
    const TextRun run = LayOutText(*LayoutFont(context), chars, context.state.justification);
    *size = SIZE{std::abs(run.width), LogicalDistanceY(context.state, font.Metrics().Height())};
    return TRUE;
  });
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size) {
  return GetTextExtentPointA(dc, text, count, size);
}
