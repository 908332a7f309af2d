/*
 * Tests engine font records and their selection into ports. They cover face-name handling, refusal
 * of bad handles, use counts that block disposal, setting the selected font again, the system font
 * described from a record and the character-set setting, relocking, and the stop disposing every
 * font. Most tests start the manager on 640×480 at 24 bits and draw through a locked current port.
 * Record reads a font through CheckFont without a null check, so it is only used on handles known
 * to be live.
 */
#include <gtest/gtest.h>

#include <string>

#include "gfx/port/drawing_test_support.h"
#include "gfx/text/gfx_font_record.h"

namespace vorlak::gfx {
namespace {

using test_support::GfxDrawingTest;

const FontRecord& Record(GfxFont* font) { return *CheckFont(font); }

class GfxFontTest : public GfxDrawingTest {
 protected:
  void SetUp() override {
    GfxDrawingTest::SetUp();
    StartOn(640, 480, 24);
  }

  // A locked current port that holds its device context.
  GfxPort* NewDrawingPort() {
    GfxPort* port = NewLockedPort(8, 8);
    gfxSetPort(port);
    // A drawing call gives the port its device context; gfxSetFont builds a system font only for a
    // port that has one.
    EXPECT_EQ(gfxMoveTo(0, 0), 0);
    return port;
  }
};

TEST_F(GfxFontTest, FaceNamesAreKeptOrTakenAsTheDefault) {
  struct Case {
    const char* given;
    std::string kept;
  };
  // Longer than the 31-byte face, so the kept name is cut to 31 characters.
  const std::string longName(40, 'x');
  const Case cases[] = {
      {nullptr, "DEFAULT"},   {"", "DEFAULT"},       {"Default", "DEFAULT"},
      {"dEfAuLt", "DEFAULT"}, {"Arial", "Arial"},    {longName.c_str(), std::string(31, 'x')},
      {"Defaults", "Defaults"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given != nullptr ? c.given : "(null)");
    GfxFont* font = gfxNewFont(c.given, 12, kGfxFontBold | kGfxFontUnderline);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Record(font).face, c.kept);
    EXPECT_EQ(Record(font).size, 12);
    EXPECT_EQ(Record(font).style, kGfxFontBold | kGfxFontUnderline);
    EXPECT_EQ(Record(font).useCount, 0);
    // NewFont links each record at the ring's head. Each font is disposed before the next is made,
    // so the head is always the one just made.
    EXPECT_EQ(State().fontRing, &Record(font));  // the newest leads the ring
    EXPECT_EQ(gfxDisposeFont(font), 0);
  }
}

TEST_F(GfxFontTest, BadFontsAreRefused) {
  GfxFont* stale = gfxNewFont("Arial", 10, 0);
  ASSERT_EQ(gfxDisposeFont(stale), 0);
  GfxPort* notAFont[4] = {};  // storage that is not a font record
  // gfxDisposeFont refuses null itself, although CheckFont would take null as the default font.
  for (GfxFont* bad : {static_cast<GfxFont*>(nullptr), kGfxFontFailed, stale, reinterpret_cast<GfxFont*>(notAFont)}) {
    EXPECT_EQ(gfxDisposeFont(bad), kGfxErrBadFont);
  }
  NewDrawingPort();
  for (GfxFont* bad : {kGfxFontFailed, stale}) {
    EXPECT_EQ(gfxSetFont(bad), kGfxFontFailed);
    EXPECT_EQ(gfxGetError(), kGfxErrBadFont);
  }
  gfxSetPort(nullptr);
  // Null names the default font, so this failure comes from the missing port.
  EXPECT_EQ(gfxSetFont(nullptr), kGfxFontFailed);
  EXPECT_EQ(gfxGetError(), kGfxErrBadPort);
}

TEST_F(GfxFontTest, SelectedFontsCannotBeDisposed) {
  GfxFont* font = gfxNewFont("Arial", 14, 0);
  GfxPort* first = NewDrawingPort();
  // A new port starts on the default font, which gfxSetFont answers as null.
  EXPECT_EQ(gfxSetFont(font), nullptr);  // the default font was selected
  NewDrawingPort();
  EXPECT_EQ(gfxSetFont(font), nullptr);
  // One use for each of the two ports that selected it.
  EXPECT_EQ(Record(font).useCount, 2);
  EXPECT_EQ(gfxDisposeFont(font), kGfxErrFontInUse);

  EXPECT_EQ(gfxSetFont(nullptr), font);  // back to the default font
  // The first port still holds it.
  EXPECT_EQ(gfxDisposeFont(font), kGfxErrFontInUse);
  // Disposing the port lets go of its font.
  ASSERT_EQ(gfxUnlockPort(first), 0);
  ASSERT_EQ(gfxDisposePort(first), 0);
  EXPECT_EQ(Record(font).useCount, 0);
  EXPECT_EQ(gfxDisposeFont(font), 0);
}

TEST_F(GfxFontTest, SettingTheSelectedFontChangesNothing) {
  GfxFont* font = gfxNewFont("Arial", 14, 0);
  GfxPort* port = NewDrawingPort();
  ASSERT_EQ(gfxSetFont(font), nullptr);
  // Kept so the reselection below can be shown to make no new system font.
  const HFONT selected = PortOf(port).gdiFont.get();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(GetCurrentObject(PortOf(port).dc, OBJ_FONT), selected);
  // Setting the selected font answers that font, since it is the one replaced.
  EXPECT_EQ(gfxSetFont(font), font);
  EXPECT_EQ(PortOf(port).gdiFont.get(), selected);
  EXPECT_EQ(GetCurrentObject(PortOf(port).dc, OBJ_FONT), selected);
  // HoldFont's increment and decrement cancel out.
  EXPECT_EQ(Record(font).useCount, 1);

  // Null selects the default font and answers the one it replaced.
  EXPECT_EQ(gfxSetFont(nullptr), font);
  EXPECT_EQ(PortOf(port).font, State().defaultFont);
  // A different record, so SelectPortFont built and selected a new system font.
  EXPECT_NE(GetCurrentObject(PortOf(port).dc, OBJ_FONT), selected);
  EXPECT_EQ(gfxSetFont(nullptr), nullptr);
}

// The system font is described from the engine font, in the character set
// the settings give (0-255, else 1).
TEST_F(GfxDrawingTest, SystemFontsFollowTheFontAndTheCharacterSetting) {
  struct Case {
    const char* settings;
    BYTE charSet;
  };
  // An empty settings text gives 1, and 256 is outside 0–255, so it also gives 1.
  const Case cases[] = {
      {"", 1},
      {"[Graphics]\nnCharSet=0\n", 0},
      {"[Graphics]\nnCharSet=255\n", 255},
      {"[Graphics]\nnCharSet=256\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    WriteSettings(c.settings);
    StartOn(640, 480, 24);
    GfxFont* font = gfxNewFont("Liberation Serif", 17, kGfxFontBold | kGfxFontItalic | kGfxFontUnderline);
    GfxPort* port = NewLockedPort(8, 8);
    gfxSetPort(port);
    ASSERT_EQ(gfxSetFont(font), nullptr);
    ASSERT_EQ(gfxMoveTo(0, 0), 0);  // a draw level makes the system font
    LOGFONTA described{};
    ASSERT_EQ(GetObjectA(PortOf(port).gdiFont.get(), sizeof described, &described),
              static_cast<int>(sizeof described));
    // A negative lfHeight asks GDI for the character height without internal leading, which the
    // metrics check below confirms: 17.
    EXPECT_EQ(described.lfHeight, -17);
    // 700 is FW_BOLD.
    EXPECT_EQ(described.lfWeight, 700);
    EXPECT_EQ(described.lfItalic, 1);
    EXPECT_EQ(described.lfUnderline, 1);
    EXPECT_EQ(described.lfCharSet, c.charSet);
    EXPECT_STREQ(described.lfFaceName, "Liberation Serif");
    // The metrics of the selected font are kept for the text calls.
    const TEXTMETRICA& metrics = PortOf(port).textMetrics;
    EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, 17);
    EXPECT_EQ(metrics.tmWeight, 700);
    EXPECT_NE(metrics.tmItalic, 0);
    EXPECT_NE(metrics.tmUnderlined, 0);
    // Stopping inside the loop lets each case start with its own settings.
    gfxTerm();
  }
}

TEST_F(GfxFontTest, ARelockedPortMakesItsFontAgain) {
  GfxFont* font = gfxNewFont("Arial", 18, kGfxFontBold);
  GfxPort* port = NewDrawingPort();
  ASSERT_EQ(gfxSetFont(font), nullptr);
  ASSERT_EQ(gfxUnlockPort(port), 0);
  // Unlocking drops the system font but not the record's use.
  EXPECT_EQ(PortOf(port).gdiFont.get(), nullptr);
  EXPECT_EQ(Record(font).useCount, 1);  // still the port's font
  ASSERT_EQ(gfxLockPort(port), 0);
  gfxSetPort(port);
  ASSERT_EQ(gfxMoveTo(0, 0), 0);
  LOGFONTA described{};
  // After relocking, a draw builds the system font again from the same record.
  ASSERT_NE(GetObjectA(PortOf(port).gdiFont.get(), sizeof described, &described), 0);
  EXPECT_EQ(described.lfHeight, -18);
  EXPECT_EQ(described.lfWeight, 700);
}

TEST_F(GfxFontTest, TheStopDisposesEveryFont) {
  GfxFont* font = gfxNewFont("Arial", 10, 0);
  NewDrawingPort();
  ASSERT_EQ(gfxSetFont(font), nullptr);
  gfxTerm();
  // The handle died with the stop.
  EXPECT_EQ(gfxDisposeFont(font), kGfxErrBadFont);
  EXPECT_EQ(State().fontRing, nullptr);
  StartOn(640, 480, 24);
  ASSERT_NE(State().defaultFont, nullptr);
  EXPECT_STREQ(State().defaultFont->face, "DEFAULT");
  // A new start makes a new default font, the only record in the ring.
  EXPECT_EQ(State().fontRing, State().defaultFont);
}

}  // namespace
}  // namespace vorlak::gfx
