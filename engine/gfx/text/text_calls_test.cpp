#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx/port/drawing_test_support.h"

namespace vorlak::gfx {
namespace {

using test_support::GfxDrawingTest;

constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kBackground = RGB(0x33, 0x66, 0x99);

// The pixels of a port that differ from a background, and their bounds.
struct Ink {
  std::vector<bool> marked;
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom exclusive
  int count = 0;
};

class TextCallsTest : public GfxDrawingTest {
 protected:
  static constexpr int kWidth = 96;
  static constexpr int kHeight = 40;
  static constexpr std::int16_t kBaseline = 28;

  void SetUp() override {
    GfxDrawingTest::SetUp();
    StartOn(640, 480, 24);
    port_ = NewLockedPort(kWidth, kHeight, 24);
    Clear(kWhite);
    font_ = gfxNewFont("Arial", 20, 0);
    ASSERT_NE(gfxSetFont(font_), kGfxFontFailed);
  }

  void Clear(COLORREF color) {
    Fill(port_, {0, 0, kWidth, kHeight}, Rgb(GetRValue(color), GetGValue(color), GetBValue(color)));
  }

  Ink InkOver(COLORREF background) const {
    Ink ink;
    ink.marked.resize(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (ColorAt(port_, x, y) == background) continue;
        ink.marked[static_cast<std::size_t>(y * kWidth + x)] = true;
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x + 1);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y + 1);
        ++ink.count;
      }
    }
    return ink;
  }

  // Draws at (x, baseline) and answers where the pen ended.
  int DrawAt(std::int16_t x, const char* text, std::int16_t extraPerBlank = 0) {
    EXPECT_EQ(gfxMoveTo(x, kBaseline), 0);
    EXPECT_EQ(gfxDrawText(text, kGfxWholeText, extraPerBlank), 0);
    const POINT pen = PenOf(port_);
    EXPECT_EQ(pen.y, kBaseline);
    return pen.x;
  }

  GfxPort* port_ = nullptr;
  GfxFont* font_ = nullptr;
};

TEST_F(TextCallsTest, TextIsDrawnInTheForeColourWithinItsMeasure) {
  UseForeColor(port_, Rgb(0xC0, 0x10, 0x20));
  constexpr std::int16_t kPen = 6;
  const int end = DrawAt(kPen, "Way");

  const Ink ink = InkOver(kWhite);
  ASSERT_GT(ink.count, 0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const COLORREF pixel = ColorAt(port_, x, y);
      ASSERT_TRUE(pixel == kWhite || pixel == RGB(0xC0, 0x10, 0x20)) << x << "," << y << ": " << std::hex << pixel;
    }
  }
  GfxTextMeasure measure{};
  ASSERT_EQ(gfxMeasureText(&measure, "Way", kGfxWholeText, 0), 0);
  // A TrueType face gives the ink's own bounds: the bearings of the first
  // and last characters are left out.
  ASSERT_NE(PortOf(port_).textMetrics.tmPitchAndFamily & TMPF_TRUETYPE, 0);
  EXPECT_EQ(ink.left, kPen + measure.before);
  EXPECT_EQ(ink.right, kPen + measure.before + measure.width);
  const TEXTMETRICA& metrics = PortOf(port_).textMetrics;
  EXPECT_GE(ink.top, kBaseline - metrics.tmAscent);
  EXPECT_LE(ink.bottom, kBaseline + metrics.tmDescent);
  // The pen moves on by the text's advance, which the measure spans.
  EXPECT_EQ(end - kPen, measure.before + measure.width + measure.after);
  EXPECT_EQ(end - kPen, gfxTextWidth("Way", kGfxWholeText));
}

// At every depth the ink is the colour a fill of the fore colour gives.
TEST_F(TextCallsTest, EveryDepthDrawsInTheForeColour) {
  for (const std::int16_t depth : {8, 16, 24}) {
    SCOPED_TRACE(depth);
    GfxPort* port = NewLockedPort(kWidth, kHeight, depth);
    const GfxColor ink = Rgb(0x24, 0x90, 0xB4);  // a colour of the default palette
    Fill(port, {0, 0, 1, 1}, ink);
    const COLORREF expected = ColorAt(port, 0, 0);
    Fill(port, {0, 0, kWidth, kHeight}, Rgb(0xFF, 0xFF, 0xFF));
    const COLORREF paper = ColorAt(port, 0, 0);
    ASSERT_NE(expected, paper);
    ASSERT_NE(gfxSetFont(font_), kGfxFontFailed);
    UseForeColor(port, ink);
    ASSERT_EQ(gfxMoveTo(2, kBaseline), 0);
    ASSERT_EQ(gfxDrawText("Ink", kGfxWholeText, 0), 0);
    int inked = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const COLORREF pixel = ColorAt(port, x, y);
        if (pixel == expected) ++inked;
        ASSERT_TRUE(pixel == expected || pixel == paper) << x << "," << y << ": " << std::hex << pixel;
      }
    }
    EXPECT_GT(inked, 20);
  }
}

TEST_F(TextCallsTest, LengthsCountCharactersOrRunToTheZero) {
  EXPECT_EQ(gfxTextWidth("Wa", 1), gfxTextWidth("W", kGfxWholeText));
  EXPECT_EQ(gfxTextWidth("Wa", 2), gfxTextWidth("Wa", kGfxWholeText));
  EXPECT_GT(gfxTextWidth("W", kGfxWholeText), 0);

  // Empty texts measure nothing and draw nothing.
  EXPECT_EQ(gfxTextWidth("", kGfxWholeText), 0);
  EXPECT_EQ(gfxTextWidth("Wa", 0), 0);
  GfxTextMeasure measure{1, 1, 1};
  ASSERT_EQ(gfxMeasureText(&measure, "", kGfxWholeText, 5), 0);
  EXPECT_EQ(measure.before, 0);
  EXPECT_EQ(measure.width, 0);
  EXPECT_EQ(measure.after, 0);
  EXPECT_EQ(DrawAt(10, ""), 10);
  EXPECT_EQ(InkOver(kWhite).count, 0);
}

// A text wider than the answer can hold gives the largest width, never a
// wrapped negative one (-1 being the failure).
TEST_F(TextCallsTest, WidthsBeyondTheLargestAnswerStayAtIt) {
  const std::string wide(4000, 'W');
  ASSERT_GT(gfxTextWidth("W", kGfxWholeText) * 4000, 32767);
  EXPECT_EQ(gfxTextWidth(wide.c_str(), kGfxWholeText), 32767);
  GfxTextMeasure measure{};
  ASSERT_EQ(gfxMeasureText(&measure, wide.c_str(), kGfxWholeText, 0), 0);
  EXPECT_EQ(measure.width, 32767);
}

TEST_F(TextCallsTest, ExtraPixelsGoToEveryBlank) {
  const int plain = DrawAt(0, "a b c");
  const int spread = DrawAt(0, "a b c", 2);
  EXPECT_EQ(spread, plain + 4);
  GfxTextMeasure narrow{}, wide{};
  ASSERT_EQ(gfxMeasureText(&narrow, "a b c", kGfxWholeText, 0), 0);
  ASSERT_EQ(gfxMeasureText(&wide, "a b c", kGfxWholeText, 2), 0);
  EXPECT_EQ(wide.width, narrow.width + 4);
  // Without blanks there is nothing to spread; and nothing stays spread.
  EXPECT_EQ(DrawAt(0, "abc", 2), DrawAt(0, "abc"));
  EXPECT_EQ(DrawAt(0, "a b c"), plain);
}

// In other pen modes the text's shape is combined with the port: white
// through the mode's raster operation, the rest of its box black.
TEST_F(TextCallsTest, OtherPenModesCombineTheSameShape) {
  constexpr std::int16_t kPen = 4;
  const int copyEnd = DrawAt(kPen, "Mix");
  const Ink shape = InkOver(kWhite);
  ASSERT_GT(shape.count, 0);

  struct Case {
    const char* name;
    std::uint16_t mode;
    COLORREF onShape;
  };
  const Case cases[] = {
      {"xor", kGfxModeXor, kBackground ^ kWhite},
      {"or", kGfxModeOr, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear(kBackground);
    UsePenMode(port_, c.mode);
    EXPECT_EQ(DrawAt(kPen, "Mix"), copyEnd);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool inShape = shape.marked[static_cast<std::size_t>(y * kWidth + x)];
        ASSERT_EQ(ColorAt(port_, x, y), inShape ? c.onShape : kBackground) << x << "," << y;
      }
    }
  }
}

TEST_F(TextCallsTest, CallsNeedACurrentPort) {
  gfxSetPort(nullptr);
  GfxTextMeasure measure{};
  EXPECT_EQ(gfxDrawText("a", kGfxWholeText, 0), kGfxErrBadPort);
  EXPECT_EQ(gfxMeasureText(&measure, "a", kGfxWholeText, 0), kGfxErrBadPort);
  EXPECT_EQ(gfxTextWidth("a", kGfxWholeText), -1);
  EXPECT_EQ(gfxGetError(), kGfxErrBadPort);
}

// A font's size and justification space are logical units: on a port
// whose extent maps two logical units to a pixel, text measures as it does
// unmapped.
TEST_F(TextCallsTest, TextOnAScaledPortKeepsItsLogicalSize) {
  const char* text = "Wide and wider";
  const std::int16_t unscaled = gfxTextWidth(text, kGfxWholeText);
  ASSERT_GT(unscaled, 50);
  ASSERT_EQ(gfxSetPortExtent(2 * kWidth, 2 * kHeight), 0);
  const std::int16_t scaled = gfxTextWidth(text, kGfxWholeText);
  // Half-size glyphs round differently; where the characters go does not.
  EXPECT_NEAR(scaled, unscaled, 2);
  GfxTextMeasure plain{}, spread{};
  ASSERT_EQ(gfxMeasureText(&plain, text, kGfxWholeText, 0), 0);
  ASSERT_EQ(gfxMeasureText(&spread, text, kGfxWholeText, 3), 0);
  EXPECT_NEAR(spread.width - plain.width, 6, 1);  // two blanks, three units each
}

}  // namespace
}  // namespace vorlak::gfx
