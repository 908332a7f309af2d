/*
 * Tests palette creation, entry writes and reads, handle checks and the reserved-colour switch on
 * a 16-bit display, then system palette use and realization on an 8-bit one. The ramp table gives
 * each index a red equal to the index, so a test can tell which source entry reached which palette
 * entry. Record reaches the PaletteRecord behind a handle, so tests can read its fields and preset
 * them.
 */
#include <array>

#include "gfx/gfx_dc.h"
#include "gfx/palette/gfx_palette_record.h"
#include "gfx/gfx_test_support.h"

namespace vorlak::gfx::test_support {
namespace {

class GfxPaletteTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    StartOn(640, 480, 16);
  }

  // Every entry (i, 255 - i, 7, flags).
  static std::array<PaletteEntry, 256> Ramp(std::uint8_t flags = 0) {
    std::array<PaletteEntry, 256> table{};
    for (int i = 0; i < 256; ++i) table[i].Set(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7, flags);
    return table;
  }

  // Dereferences without a null check, so it is only used with live handles.
  static PaletteRecord& Record(GfxPalette* palette) { return *CheckPalette(palette, false); }
};

TEST_F(GfxPaletteTest, NewPaletteTakesItsOwnColoursFromTheTable) {
  const auto table = Ramp(0x83);  // flags other than bit 0 are dropped
  struct Case {
    std::uint16_t entries;
    std::uint16_t own;
  } const cases[] = {{0, 0}, {10, 0}, {11, 1}, {100, 90}, {246, 236}, {256, 236}};
  // Expected own counts follow OwnCountFor with ten lower statics: 11 entries give one own colour,
  // and 256 are capped at 236.
  for (const Case& c : cases) {
    GfxPalette* palette = gfxNewPalette(c.entries, table.data());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(gfxGetPaletteColorCount(palette), c.own) << c.entries;
    const PaletteRecord& record = Record(palette);
    if (c.own > 0) {
      EXPECT_EQ(record.entries[10].red, 10);
      // The last own colour sits at 9 + own because own colours start at 10, and it holds the
      // table's entry at that same index.
      EXPECT_EQ(record.entries[9 + c.own].red, 9 + c.own);
      EXPECT_EQ(record.entries[10].flags, 1);
    }
    EXPECT_EQ(record.entries[0].red, 0);  // static black, not the table's entry
    EXPECT_EQ(gfxDisposePalette(palette), 0);
  }
}

TEST_F(GfxPaletteTest, SettingEntriesChangesOnlyOwnColours) {
  GfxPalette* palette = gfxNewPalette(110, nullptr);  // own colours 10..109
  // A copy of the entries taken before the write, used to show that the statics are untouched.
  const auto before = Record(palette).entries;
  const auto table = Ramp();
  // Writing all 256 from index 0 makes each own entry i take table[i], because the skipped statics
  // skip their sources too.
  ASSERT_EQ(gfxSetPaletteEntries(palette, 0, 256, table.data()), 0);
  const PaletteRecord& record = Record(palette);
  for (int i = 0; i < 256; ++i) {
    const bool own = i >= 10 && i < 110;
    EXPECT_EQ(record.entries[i].red, own ? table[i].red : before[i].red) << i;
    EXPECT_EQ((record.entries[i].flags & kPaletteEntryChanged) != 0, own) << i;
  }
  EXPECT_EQ(record.changed, 1);
}

TEST_F(GfxPaletteTest, RangesPastTheEndAreClippedNotWrapped) {
  GfxPalette* palette = gfxNewPalette(256, nullptr);
  const auto table = Ramp();
  const auto before = Record(palette).entries;
  struct Case {
    std::uint16_t first;
    std::uint16_t count;
  } const cases[] = {{240, 0xFFFF}, {0xFFF0, 0x20}, {250, 10}, {0, 5}};
  // 240 + 0xFFFF = 65775 is clipped to 246, so entries 240..245 take table[0..5]. 0xFFF0 and 250
  // start at or past 246, and 0..4 ends before 10, so those three change nothing and still return
  // 0.
  for (const Case& c : cases) {
    EXPECT_EQ(gfxSetPaletteEntries(palette, c.first, c.count, table.data()), 0) << c.first;
  }
  // Only 240..245 lie in the own colours, from the first case.
  for (int i = 0; i < 256; ++i) {
    const bool set = i >= 240 && i <= 245;
    EXPECT_EQ(Record(palette).entries[i].red, set ? table[i - 240].red : before[i].red) << i;
  }
  PaletteEntry out[4];
  EXPECT_EQ(gfxGetPaletteEntries(palette, 0xFFFE, 4, out), 0);  // nothing past 255 is read
}

TEST_F(GfxPaletteTest, RefusedEntryStopsButKeepsWhatWasSetMarkedChanged) {
  GfxPalette* palette = gfxNewPalette(256, nullptr);
  PaletteRecord& record = Record(palette);
  // Cleared so that a 1 afterwards can only come from this call.
  record.changed = 0;
  auto table = Ramp();
  table[3].flags = kPaletteEntryRefused;
  // table[3] maps to entry 23, so 20..22 are written and the copy stops there.
  EXPECT_EQ(gfxSetPaletteEntries(palette, 20, 10, table.data()), kGfxErrBusy);
  EXPECT_EQ(record.entries[22].red, table[2].red);
  EXPECT_NE(record.entries[23].red, table[3].red);
  EXPECT_EQ(record.changed, 1);
}

TEST_F(GfxPaletteTest, AnimatedBitIsTakenOnlyWhenAskedAndUnrealizes) {
  GfxPalette* palette = gfxNewPalette(256, nullptr);
  PaletteRecord& record = Record(palette);
  // Preset so the test can see whether a write unrealizes the palette.
  record.realized = 1;
  PaletteEntry entry{};
  entry.Set(1, 2, 3, kPaletteEntryAnimated);  // bit 7 clear: animated bit ignored
  ASSERT_EQ(gfxSetPaletteEntries(palette, 50, 1, &entry), 0);
  EXPECT_EQ(record.entries[50].flags & kPaletteEntryAnimated, 0);
  // An ignored animated bit leaves the palette realized.
  EXPECT_EQ(record.realized, 1);
  entry.flags = kPaletteEntryTakeAnimated | kPaletteEntryAnimated;
  ASSERT_EQ(gfxSetPaletteEntries(palette, 50, 1, &entry), 0);
  EXPECT_EQ(record.entries[50].flags & kPaletteEntryAnimated, kPaletteEntryAnimated);
  // Taking the bit changed it from 0 to 1, which unrealizes the palette.
  EXPECT_EQ(record.realized, 0);
}

TEST_F(GfxPaletteTest, GetEntriesMarksUnusedIndices) {
  GfxPalette* palette = gfxNewPalette(50, nullptr);  // own 10..49
  PaletteEntry out[256];
  ASSERT_EQ(gfxGetPaletteEntries(palette, 0, 256, out), 0);
  // 49 is the last own colour, 50..245 are unused, and 246 starts the upper statics.
  EXPECT_EQ(out[49].flags, 0);
  EXPECT_EQ(out[50].flags, 255);
  EXPECT_EQ(out[245].flags, 255);
  EXPECT_EQ(out[246].flags, 0);
}

TEST_F(GfxPaletteTest, BadHandlesAreRefused) {
  GfxPalette* palette = gfxNewPalette(256, nullptr);
  struct Foreign {
    std::uint32_t tag = MakeTag("PORT");
  } foreign;
  GfxPalette* stale = gfxNewPalette(256, nullptr);
  ASSERT_EQ(gfxDisposePalette(stale), 0);
  // A foreign object, an invalid pointer value and a disposed handle must each be refused by every
  // call.
  GfxPalette* const bad[] = {reinterpret_cast<GfxPalette*>(&foreign), reinterpret_cast<GfxPalette*>(-1), stale};
  PaletteEntry entry{};
  for (GfxPalette* handle : bad) {
    EXPECT_EQ(gfxSetPaletteEntries(handle, 10, 1, &entry), kGfxErrBadPalette);
    EXPECT_EQ(gfxGetPaletteEntries(handle, 10, 1, &entry), kGfxErrBadPalette);
    // gfxRealizePalette signals a bad handle with kGfxFailed.
    EXPECT_EQ(gfxRealizePalette(handle, 0), kGfxFailed);
    EXPECT_EQ(gfxDisposePalette(handle), kGfxErrBadPalette);
    EXPECT_EQ(gfxGetError(), kGfxErrBadPalette);
  }
  EXPECT_EQ(gfxSetPaletteEntries(nullptr, 10, 1, &entry), kGfxErrBadPalette);  // no default here
  // Any non-null ports pointer marks the palette in use. It is cleared again so the record does
  // not keep the address of a local that goes out of scope.
  Record(palette).ports = &foreign;
  EXPECT_EQ(gfxDisposePalette(palette), kGfxErrPaletteInUse);
  Record(palette).ports = nullptr;
}

TEST_F(GfxPaletteTest, ReservedColourSwitchResizesOwnColoursWithoutWrapping) {
  struct Case {
    std::uint16_t entries;
    std::uint16_t withTwo;
    std::uint16_t backToTwenty;
  } const cases[] = {{256, 254, 236}, {110, 109, 100}, {15, 14, 5}};
  std::vector<GfxPalette*> palettes;
  // 256 entries give 236 own colours, then 254 with two reserved, then 236 again; 110 give 100,
  // 109, 100; 15 give 5, 14, 5. Each switch moves the count by nine.
  for (const Case& c : cases) palettes.push_back(gfxNewPalette(c.entries, nullptr));
  // The result is the previous state: 0 for twenty reserved, 1 for two.
  EXPECT_EQ(gfxSetReservedColors(1), 0);
  EXPECT_EQ(gfxGetReservedColors(), 2);
  for (std::size_t i = 0; i < palettes.size(); ++i) {
    EXPECT_EQ(gfxGetPaletteColorCount(palettes[i]), cases[i].withTwo) << i;
  }
  EXPECT_EQ(gfxSetReservedColors(0), 1);
  for (std::size_t i = 0; i < palettes.size(); ++i) {
    EXPECT_EQ(gfxGetPaletteColorCount(palettes[i]), cases[i].backToTwenty) << i;
  }

  // A palette made while two are reserved may have fewer than nine own
  // colours; going back to twenty must leave it none, not 65,530.
  gfxSetReservedColors(1);
  GfxPalette* small = gfxNewPalette(5, nullptr);
  // With two reserved, half is 1, so 5 entries give 4 own colours, at 1..4.
  ASSERT_EQ(gfxGetPaletteColorCount(small), 4);
  gfxSetReservedColors(0);
  EXPECT_EQ(gfxGetPaletteColorCount(small), 0);
  PaletteEntry out[256];
  ASSERT_EQ(gfxGetPaletteEntries(small, 0, 256, out), 0);
  // Index 10 lies past the empty own range and before the upper statics, so it reads as refused; 9
  // is a lower static again.
  EXPECT_EQ(out[10].flags, 255);
  EXPECT_EQ(out[9].flags, 0);
}

TEST_F(GfxPaletteTest, PaletteUseOnATrueColourDisplayChangesNoSystemColour) {
  // On a 16-bit display the system palette is left alone, so the system colours must not change,
  // while the request is still recorded and returned.
  const DWORD window = GetSysColor(COLOR_WINDOWTEXT);
  const DWORD face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(gfxSetPaletteUse(1), 0);
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), window);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), face);
  // Returns the previous request, 1.
  EXPECT_EQ(gfxSetPaletteUse(0), 1);
}

class GfxPaletteDisplayTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    // An 8-bit display, where system palette use really switches.
    StartOn(640, 480, 8);
    SetForegroundWindow(gOsSystemInfo.hiddenWindow);
  }
};

TEST_F(GfxPaletteDisplayTest, NoStaticUseRepaintsSystemColoursAndStaticPutsThemBack) {
  const DWORD face = GetSysColor(COLOR_BTNFACE);
  const DWORD text = GetSysColor(COLOR_WINDOWTEXT);
  EXPECT_EQ(gfxSetPaletteUse(1), 0);
  // No-static use paints the system colours from the black-and-white table.
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
  {
    WindowDc screen(nullptr);
    EXPECT_EQ(GetSystemPaletteUse(screen.get()), SYSPAL_NOSTATIC);
  }
  EXPECT_EQ(gfxSetPaletteUse(0), 1);
  // Switching back restores the colours saved before the repaint.
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), face);
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), text);
}

TEST_F(GfxPaletteDisplayTest, DeactivationGivesTheSystemItsColoursBack) {
  const DWORD face = GetSysColor(COLOR_BTNFACE);
  gfxSetPaletteUse(1);
  auto use = [] {
    WindowDc screen(nullptr);
    return GetSystemPaletteUse(screen.get());
  };
  ASSERT_EQ(use(), SYSPAL_NOSTATIC);
  // Deactivation must give the system back static use and its saved colours, and reactivation must
  // take no-static use again.
  osSetActive(0);
  EXPECT_EQ(use(), SYSPAL_STATIC);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), face);
  osSetActive(1);
  EXPECT_EQ(use(), SYSPAL_NOSTATIC);
  gfxTerm();  // stopping leaves the system palette static
  EXPECT_EQ(use(), SYSPAL_STATIC);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), face);
}

TEST_F(GfxPaletteDisplayTest, OnlyAnimatedChangesAreAnimated) {
  GfxPalette* palette = gfxNewPalette(256, nullptr);
  // The first realization of a new palette is a full one and returns 1; with nothing changed, the
  // next returns 0.
  EXPECT_EQ(gfxRealizePalette(palette, 1), 1);
  EXPECT_EQ(gfxRealizePalette(palette, 1), 0);  // nothing changed

  std::array<PaletteEntry, 11> animated{};
  for (auto& entry : animated) entry.Set(1, 2, 3, kPaletteEntryTakeAnimated | kPaletteEntryAnimated);
  // Entries 20..30 take the animated bit, which unrealizes the palette.
  ASSERT_EQ(gfxSetPaletteEntries(palette, 20, 11, animated.data()), 0);
  EXPECT_EQ(gfxRealizePalette(palette, 1), 1);  // the animated bits changed: a full realization
  for (auto& entry : animated) entry.Set(90, 80, 70, 0);
  // Flags 0 carry no take bit, so the entries stay animated and only their colours change.
  ASSERT_EQ(gfxSetPaletteEntries(palette, 20, 11, animated.data()), 0);
  EXPECT_EQ(gfxRealizePalette(palette, 1), 0);  // only animated entries: animation
  WindowDc screen(nullptr);
  PALETTEENTRY system[256];
  ASSERT_EQ(GetSystemPaletteEntries(screen.get(), 0, 256, system), 256u);
  int found = 0;
  // All eleven animated entries must show their new colour in the system palette.
  for (const PALETTEENTRY& entry : system) found += entry.peRed == 90 && entry.peGreen == 80 && entry.peBlue == 70;
  EXPECT_EQ(found, 11);

  PaletteEntry plain{};
  plain.Set(5, 6, 7, 0);
  // A change to an entry that is not animated needs a full realization again.
  ASSERT_EQ(gfxSetPaletteEntries(palette, 100, 1, &plain), 0);
  EXPECT_EQ(gfxRealizePalette(palette, 1), 1);
}

}  // namespace
}  // namespace vorlak::gfx::test_support
