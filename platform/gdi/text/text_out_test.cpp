/*
 * Tests TextOutA by drawing into DIB-backed DCs and then reading raw pixels back, or reading the
 * current position back through the old-point output of MoveToEx. The helpers turn colours into
 * the DIB's pixel values (RawOf) and pixels into column ranges (InkedColumns) or a half-open Box.
 * The cases cover four pixel formats with a clip, each alignment with an opaque cell and
 * underline, and TA_UPDATECP. They also cover justification carried across calls, scaling
 * mappings, and justification past the coordinate range. Extents and metrics come from the same
 * DC, so expectations follow the font actually realized rather than fixed pixel counts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <climits>
#include <string>

#include "gdi/gdi_test_support.h"
#include "gdi/text/text_test_support.h"
#include "win/gdi.h"

namespace platform::gdi::test {
namespace {

// Half-open like RECT: right and bottom are outside, so a box of width zero contains nothing.
struct Box {
  int left, top, right, bottom;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The pixel value a colour takes in the DIB's format.
std::uint32_t RawOf(int bits, bool masks565, COLORREF colour) {
  // The expected value comes from the format's own conversion of a drawn pixel, not from a
  // hand-packed value, so palette and 5/6-bit channel rounding need no separate table.
  DibDc probe(1, 1, bits, masks565);
  SetPixel(probe.dc(), 0, 0, colour);
  return probe.Raw(0, 0);
}

// ASSERT_TRUE in a void helper returns only from the helper, so a failed draw is reported but the
// calling test keeps running.
void DrawText(HDC dc, int x, int y, const char* text) {
  ASSERT_TRUE(TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text))));
}

// The columns holding any pixel of that value.
std::pair<int, int> InkedColumns(const DibDc& dib, std::uint32_t raw) {
  // With no matching pixel the pair stays {width, -1}, so first > last signals that nothing was
  // inked.
  int first = dib.width(), last = -1;
  for (int y = 0; y < dib.height(); ++y) {
    for (int x = 0; x < dib.width(); ++x) {
      if (dib.Raw(x, y) == raw) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  }
  return {first, last};
}

TEST(TextOut, DrawsOnlyTheTextColourInsideItsCellAndTheClip) {
  const struct {
    int bits;
    bool masks565;
    COLORREF colour;
  } formats[] = {{8, false, TableColour(9)}, {16, true, RGB(248, 0, 0)}, {16, false, RGB(0, 248, 0)},
                 {32, false, RGB(10, 20, 30)}};
  constexpr int kClipRight = 30;
  for (const auto& format : formats) {
    SCOPED_TRACE(format.bits);
    const std::uint32_t ink = RawOf(format.bits, format.masks565, format.colour);
    // Both DIBs get the same text; only the second gets a clip ending at column 30, so any pixel
    // difference is the clip's doing.
    DibDc open(96, 32, format.bits, format.masks565);
    DibDc clipped(96, 32, format.bits, format.masks565);
    for (const DibDc* dib : {&open, &clipped}) {
      SelectedFont font(dib->dc(), "Arial", -16);
      SetBkMode(dib->dc(), TRANSPARENT);
      SetTextColor(dib->dc(), format.colour);
      if (dib == &clipped) IntersectClipRect(dib->dc(), 0, 0, kClipRight, 32);
      DrawText(dib->dc(), 3, 5, "Hello World");
    }
    // The font selected in the loop lived only for that iteration, so it is selected again before
    // measuring.
    SelectedFont font(open.dc(), "Arial", -16);
    const SIZE extent = Extent(open.dc(), "Hello World");
    // Default alignment is top-left, so the reference point (3, 5) is the cell's top-left corner
    // and the cell is tmHeight rows tall.
    const Box cell{3, 5, 3 + extent.cx, 5 + Metrics(open.dc()).tmHeight};
    int inked = 0, beyondClip = 0;
    for (int y = 0; y < open.height(); ++y) {
      for (int x = 0; x < open.width(); ++x) {
        const std::uint32_t raw = open.Raw(x, y);
        // The DIB starts at zero and the background is transparent, so any third value would mean
        // smoothed or miscoloured ink.
        ASSERT_TRUE(raw == 0 || raw == ink) << x << "," << y;
        if (raw == 0) continue;
        ASSERT_TRUE(cell.Contains(x, y)) << x << "," << y;
        ++inked;
        if (x >= kClipRight) ++beyondClip;
        // The clip cuts the text off without changing what it lets through.
        EXPECT_EQ(clipped.Raw(x, y), x < kClipRight ? raw : 0u) << x << "," << y;
      }
    }
    // The count of 40 rules out a text that drew almost nothing, and beyondClip > 0 proves the
    // clipped DIB really lost ink to the clip.
    EXPECT_GT(inked, 40);
    EXPECT_GT(beyondClip, 0);
  }
}

TEST(TextOut, AlignmentPlacesTheOpaqueCellAroundTheReferencePoint) {
  constexpr int kX = 50, kY = 20;
  const char* text = "Hi there";
  const struct {
    UINT align;
    bool underline;
  } cases[] = {{TA_TOP | TA_LEFT, false}, {TA_BASELINE | TA_CENTER, false}, {TA_BOTTOM | TA_RIGHT, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.align);
    DibDc dib(100, 40, 8);
    LOGFONTA lf = MakeLogFont("Times New Roman", -14);
    lf.lfUnderline = c.underline ? 1 : 0;
    SelectedFont font(dib.dc(), lf);
    SetTextColor(dib.dc(), TableColour(9));
    SetBkColor(dib.dc(), TableColour(3));
    SetTextAlign(dib.dc(), c.align);
    DrawText(dib.dc(), kX, kY, text);

    const SIZE extent = Extent(dib.dc(), text);
    const TEXTMETRICA tm = Metrics(dib.dc());
    Box cell{kX, kY, kX + extent.cx, kY + tm.tmHeight};
    // Centred text starts half the extent left of the reference point: for an extent of 41, it
    // spans 30 to 71, as width / 2 truncates.
    if ((c.align & TA_CENTER) == TA_CENTER) cell = {kX - extent.cx / 2, 0, kX - extent.cx / 2 + extent.cx, 0};
    if ((c.align & TA_CENTER) == TA_RIGHT) cell = {kX - extent.cx, 0, kX, 0};
    // The vertical edges are set after the horizontal ones: baseline alignment puts the ascent
    // above kY, and bottom alignment puts the whole cell above it.
    if ((c.align & TA_BASELINE) == TA_BASELINE) cell.top = kY - tm.tmAscent;
    if ((c.align & TA_BASELINE) == TA_BOTTOM) cell.top = kY - tm.tmHeight;
    if ((c.align & TA_BASELINE) != TA_TOP) cell.bottom = cell.top + tm.tmHeight;

    int textPixels = 0;
    for (int y = 0; y < dib.height(); ++y) {
      bool fullRow = true;
      for (int x = 0; x < dib.width(); ++x) {
        const std::uint32_t raw = dib.Raw(x, y);
        if (!cell.Contains(x, y)) {
          ASSERT_EQ(raw, 0u) << x << "," << y;
          continue;
        }
        // In the 8-bit DIB the raw values are the table entries, so 3 is the opaque background and
        // 9 the text.
        ASSERT_TRUE(raw == 3 || raw == 9) << x << "," << y;
        textPixels += raw == 9;
        fullRow = fullRow && raw == 9;
      }
      // The underline runs under the whole text, below the baseline.
      if (fullRow && y >= cell.top && y < cell.bottom) {
        EXPECT_TRUE(c.underline) << "row " << y;
        EXPECT_GE(y, cell.top + tm.tmAscent);
      }
    }
    EXPECT_GT(textPixels, 30);
  }
}

TEST(TextOut, UpdateCpMovesThePositionByTheTextsExtent) {
  DibDc dib(200, 40, 32);
  SelectedFont font(dib.dc(), "Arial", -16);
  SetBkMode(dib.dc(), TRANSPARENT);
  SetTextColor(dib.dc(), RGB(255, 255, 255));
  const SIZE abc = Extent(dib.dc(), "abc");
  const SIZE de = Extent(dib.dc(), "de");

  MoveToEx(dib.dc(), 5, 10, nullptr);
  SetTextAlign(dib.dc(), TA_UPDATECP);
  // With TA_UPDATECP the current position (5, 10) is used and the x and y arguments are ignored.
  DrawText(dib.dc(), 150, 0, "abc");  // the position wins over x and y
  POINT at{};
  // MoveToEx writes the position the text left into `at` while resetting it to the same value.
  MoveToEx(dib.dc(), 5 + abc.cx, 10, &at);
  EXPECT_EQ(at.x, 5 + abc.cx);
  EXPECT_EQ(at.y, 10);
  const auto [first, last] = InkedColumns(dib, RawOf(32, false, RGB(255, 255, 255)));
  EXPECT_GE(first, 5);
  EXPECT_LT(last, 5 + abc.cx);

  // Right-aligned text ends at the position and leaves it at its start.
  SetTextAlign(dib.dc(), TA_UPDATECP | TA_RIGHT);
  // Right-aligned text ends at the position and leaves it at its start: 5 + abc.cx - de.cx.
  DrawText(dib.dc(), 0, 0, "de");
  MoveToEx(dib.dc(), 0, 0, &at);
  EXPECT_EQ(at.x, 5 + abc.cx - de.cx);

  // Under a scaling mapping the extent and the move are both logical units
  // (the font, 16 units high, is made 8 pixels high).
  SetTextAlign(dib.dc(), TA_UPDATECP);
  const SIZE unmapped = Extent(dib.dc(), "abc");
  // Window 2 over viewport 1 makes two logical units per pixel, so a -16 font is 8 pixels tall but
  // measures about the same in logical units.
  SetMapMode(dib.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(dib.dc(), 2, 2, nullptr);
  SetViewportExtEx(dib.dc(), 1, 1, nullptr);
  const SIZE logical = Extent(dib.dc(), "abc");
  EXPECT_NEAR(logical.cx, unmapped.cx, 1);
  MoveToEx(dib.dc(), 10, 10, nullptr);
  DrawText(dib.dc(), 0, 0, "abc");
  MoveToEx(dib.dc(), 0, 0, &at);
  EXPECT_EQ(at.x, 10 + logical.cx);
}

TEST(TextOut, JustificationSpreadsExtraSpaceOverTheBlanks) {
  DibDc plain(200, 30, 8), justified(200, 30, 8);
  for (const DibDc* dib : {&plain, &justified}) {
    SelectedFont font(dib->dc(), "Arial", -16);
    SetBkMode(dib->dc(), TRANSPARENT);
    SetTextColor(dib->dc(), TableColour(9));
    // Four extra units over two breaks give each blank 2, so the last ink moves right by 4 while
    // the first stays put.
    if (dib == &justified) SetTextJustification(dib->dc(), 4, 2);
    DrawText(dib->dc(), 2, 2, "a b c");
  }
  const auto [plainFirst, plainLast] = InkedColumns(plain, 9);
  const auto [first, last] = InkedColumns(justified, 9);
  EXPECT_EQ(first, plainFirst);
  EXPECT_EQ(last, plainLast + 4);

  SelectedFont font(justified.dc(), "Arial", -16);
  ASSERT_TRUE(SetTextJustification(justified.dc(), 0, 0));
  const SIZE natural = Extent(justified.dc(), "a b c");
  const SIZE oneBlank = Extent(justified.dc(), "a b");
  const SIZE otherBlank = Extent(justified.dc(), "c d");
  SetTextJustification(justified.dc(), 4, 2);
  EXPECT_EQ(Extent(justified.dc(), "a b c").cx, natural.cx + 4);
  // Measuring twice gives the same width because only drawing stores the remaining justification
  // back into the DC.
  EXPECT_EQ(Extent(justified.dc(), "a b c").cx, natural.cx + 4) << "measuring uses nothing up";

  // 3 units over 2 breaks: the first break drawn gets the spare unit, even
  // when the breaks are drawn by separate calls.
  SetTextJustification(justified.dc(), 3, 2);
  SetTextAlign(justified.dc(), TA_UPDATECP);
  MoveToEx(justified.dc(), 0, 0, nullptr);
  POINT at{};
  DrawText(justified.dc(), 0, 0, "a b");
  MoveToEx(justified.dc(), 0, 0, &at);
  EXPECT_EQ(at.x, oneBlank.cx + 2);
  MoveToEx(justified.dc(), 0, 0, nullptr);
  // After "a b" used the remainder, both the measure and the drawing of "c d" add just 1.
  EXPECT_EQ(Extent(justified.dc(), "c d").cx, otherBlank.cx + 1);
  DrawText(justified.dc(), 0, 0, "c d");
  MoveToEx(justified.dc(), 0, 0, &at);
  EXPECT_EQ(at.x, otherBlank.cx + 1);

  ASSERT_TRUE(SetTextJustification(justified.dc(), 0, 0));
  EXPECT_EQ(Extent(justified.dc(), "a b c").cx, natural.cx);
}

// Sizes are logical units: through a mapping of two logical units to a
// pixel, a font is made at half its height in pixels and measures in
// logical units as it does unmapped; justification space is logical too.
TEST(TextOut, FontsAndJustificationFollowTheMapping) {
  DibDc plain(300, 60, 8), mapped(300, 60, 8);
  SetMapMode(mapped.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(mapped.dc(), 2, 2, nullptr);
  SetViewportExtEx(mapped.dc(), 1, 1, nullptr);
  SelectedFont plainFont(plain.dc(), "Arial", -40);
  SelectedFont mappedFont(mapped.dc(), "Arial", -40);
  const char* text = "Wide words";
  const SIZE natural = Extent(plain.dc(), text);
  const SIZE scaled = Extent(mapped.dc(), text);
  EXPECT_NEAR(scaled.cx, natural.cx, 6);
  EXPECT_NEAR(scaled.cy, natural.cy, 2);
  // Cell metrics are compared in logical units, within 2 for the rounding of a font made at 20
  // pixels.
  EXPECT_NEAR(Metrics(mapped.dc()).tmHeight, Metrics(plain.dc()).tmHeight, 2);
  EXPECT_NEAR(Metrics(mapped.dc()).tmAscent, Metrics(plain.dc()).tmAscent, 2);

  // The ink of the mapped text is half as tall in pixels.
  for (const DibDc* dib : {&plain, &mapped}) {
    SetBkMode(dib->dc(), TRANSPARENT);
    SetTextColor(dib->dc(), TableColour(9));
    SetTextAlign(dib->dc(), TA_TOP);
    DrawText(dib->dc(), 0, 0, "H");
  }
  const auto inkRows = [](const DibDc& dib) {
    int rows = 0;
    for (int y = 0; y < dib.height(); ++y) {
      bool inked = false;
      for (int x = 0; x < dib.width() && !inked; ++x) inked = dib.Raw(x, y) == 9;
      rows += inked ? 1 : 0;
    }
    return rows;
  };
  // Doubling the mapped ink rows should give the plain count, within 2 rows of rounding.
  EXPECT_NEAR(inkRows(mapped) * 2, inkRows(plain), 2);

  // Justification space is logical too: 8 units over one break widen the logical extent by 8.
  ASSERT_TRUE(SetTextJustification(mapped.dc(), 8, 1));
  EXPECT_NEAR(Extent(mapped.dc(), text).cx, scaled.cx + 8, 1);
}

// A text measures the same in logical units through any mapping, within a
// unit of rounding, and drawing it moves the position by that measure:
// glyphs made at another size in pixels do not add their own rounding.
TEST(TextOut, TextMeasuresTheSameThroughEveryMapping) {
  const struct {
    const char* name;
    SIZE window, viewport;
  } mappings[] = {
      {"two units a pixel", {2, 2}, {1, 1}},
      {"three units in two pixels", {3, 3}, {2, 2}},
      {"two pixels a unit", {1, 1}, {2, 2}},
      {"six units in five pixels across, square", {6, 5}, {5, 5}},
  };
  for (const char* text : {"Wide and wider", "Il1|ij.,:;", "WWMMmm  OO"}) {
    // 20 asks for a cell height and -13 for an em height, so both sizing paths are checked.
    for (const LONG height : {LONG{20}, LONG{-13}}) {
      DibDc plain(400, 80, 8);
      SelectedFont plainFont(plain.dc(), "Arial", height);
      const SIZE natural = Extent(plain.dc(), text);
      for (const auto& m : mappings) {
        SCOPED_TRACE(std::string(text) + ", height " + std::to_string(height) + ", " + m.name);
        DibDc mapped(400, 80, 8);
        SetMapMode(mapped.dc(), MM_ANISOTROPIC);
        SetWindowExtEx(mapped.dc(), m.window.cx, m.window.cy, nullptr);
        SetViewportExtEx(mapped.dc(), m.viewport.cx, m.viewport.cy, nullptr);
        SelectedFont mappedFont(mapped.dc(), "Arial", height);
        const SIZE measured = Extent(mapped.dc(), text);
        EXPECT_NEAR(measured.cx, natural.cx, 1);
        SetTextAlign(mapped.dc(), TA_UPDATECP);
        MoveToEx(mapped.dc(), 10, 20, nullptr);
        DrawText(mapped.dc(), 0, 0, text);
        POINT at{};
        MoveToEx(mapped.dc(), 0, 0, &at);
        // Exact equality shows that drawing moves the position by the same advances that measuring
        // reports.
        EXPECT_EQ(at.x, 10 + measured.cx);
      }
    }
  }
}

// Extra space no coordinate can hold still measures and draws: the widths
// stop at the edge of the drawing range instead of wrapping round.
TEST(TextOut, JustificationBeyondTheCoordinateRangeIsHeldInsideIt) {
  DibDc dib(40, 20, 8);
  SelectedFont font(dib.dc(), "Arial", -16);
  const struct {
    int extra;
    int breaks;
  } cases[] = {{INT_MAX, 1}, {INT_MAX, 2}, {INT_MIN, 1}};
  for (const auto& c : cases) {
    ASSERT_TRUE(SetTextJustification(dib.dc(), c.extra, c.breaks));
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(dib.dc(), "a  b  c", 7, &size)) << c.extra << "/" << c.breaks;
    EXPECT_GT(size.cx, INT_MAX / 4) << c.extra << "/" << c.breaks;
    SetTextAlign(dib.dc(), TA_UPDATECP);
    MoveToEx(dib.dc(), 0, 0, nullptr);
    EXPECT_TRUE(TextOutA(dib.dc(), 0, 0, "a  b  c", 7));
    // TA_LEFT is zero, so this also clears TA_UPDATECP before the next case sets it again.
    SetTextAlign(dib.dc(), TA_LEFT);
  }
}

}  // namespace
}  // namespace platform::gdi::test
