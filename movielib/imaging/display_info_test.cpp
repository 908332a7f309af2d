#include <gtest/gtest.h>

#include "imaging/display_device_test_support.h"
#include "imaging/display_info.h"
#include "imaging/inverse_table.h"
#include "imaging/palette_tracking.h"
#include "imaging/services_test_support.h"
#include "platform/byte_fields.h"
#include "platform/testing/display.h"

namespace movielib::imaging {
namespace {

using test_support::FakeComponent;
using test_support::FakeDisplayDevice;
using test_support::FakeServices;
using test_support::ScreenCaps;
using M = DisplayMode;

// A fake screen that counts what the probe asked of it.
class CountingDevice : public FakeDisplayDevice {
 public:
  using FakeDisplayDevice::FakeDisplayDevice;
  int conversions = 0;
  std::optional<std::vector<std::uint8_t>> ConvertAndReadBack(const ProbeBitmap& bitmap,
                                                              std::size_t capacity) override {
    ++conversions;
    return FakeDisplayDevice::ConvertAndReadBack(bitmap, capacity);
  }
};

class DisplayInfoTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ReleaseDisplay();
    EXPECT_EQ(services.openInstances, 0);
    EXPECT_TRUE(services.blocks.empty()) << "blocks left: " << services.blocks.size();
  }

  // Starts the display services on a fake screen of the layout.
  bool Start(DisplayMode layout, DisplayCaps caps) {
    auto device = std::make_unique<CountingDevice>(layout);
    device->caps = caps;
    device_ = device.get();
    return InitDisplay(std::move(device));
  }
  void Set(const char* key, const char* value) { services.settings[{"Video 32", key}] = value; }

  FakeServices services;
  ScopedImagingServices scoped{services};
  CountingDevice* device_ = nullptr;
};

TEST_F(DisplayInfoTest, OptimizeChoosesHowFarTheLibraryGoes) {
  struct Case {
    const char* optimize;
    DisplayMode layout;
    int caps;
    int mode;  // GetDisplayMode
    bool probed;
    bool searched;  // components looked for
  };
  const Case cases[] = {
      {"dIb", M::k565, 16, 1, false, false},    {"DIB", M::k565, 16, 1, false, false},
      {"Hardware", M::k565, 16, 7, true, true}, {"Turbo", M::k565, 16, 7, true, true},  // anything else is Hardware
      {"driver", M::k565, 16, 7, true, false},  {"BMP", M::kBgr24, 24, 11, true, false},
      {"raw", M::k565, 16, 0, true, false},  // direct output off
      {"RAW", M::kDib, 16, 1, true, false},  // a screen of mode 1 stays 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.optimize);
    services.settings.clear();
    Set("Optimize", c.optimize);
    ASSERT_TRUE(Start(c.layout, ScreenCaps(c.caps)));
    EXPECT_EQ(GetDisplayMode(), c.mode);
    EXPECT_EQ(device_->conversions > 0, c.probed);
    EXPECT_EQ(services.Setting("Cinevo for Windows 32", "VHDW Component") != "(unset)", c.searched);
    ReleaseDisplay();
  }
}

TEST_F(DisplayInfoTest, ChoosesTheHighestVersionServingTheModeAndRecordsIt) {
  services.components = {
      {1, "C:\\WINDOWS\\ALPHA.CVC", 3, {7}, "Alpha"},
      {2, "C:\\WINDOWS\\BETA.CVC", 5, {6}, "Beta"},    // serves another mode
      {3, "C:\\WINDOWS\\GAMMA.CVC", 3, {7}, "Gamma"},  // equal version, later: wins
      {4, "C:\\WINDOWS\\DELTA.CVC", 2, {7}, "Delta"},  // lower version
  };
  Set("PreferredComponent", "C:\\WINDOWS\\NOWHERE.CVC");  // not registered: the second walk decides
  ASSERT_TRUE(Start(M::k565, ScreenCaps(16)));
  const DisplayInfo& display = *CurrentDisplay();
  EXPECT_EQ(display.videoHardware.component, 3u);
  EXPECT_EQ(display.videoHardware.version, 3);
  EXPECT_STREQ(display.videoHardware.name, "Gamma");
  EXPECT_EQ(services.Setting("Video 32", "PreferredComponent"), "C:\\WINDOWS\\GAMMA.CVC");
  EXPECT_EQ(services.Setting("Cinevo for Windows 32", "VHDW Component"), "Gamma");
  EXPECT_EQ(services.Setting("Cinevo for Windows 32", "Video Hardware"), "Gamma screen");
  // What the access procedure told: 1280-byte rows, access kind 1, a
  // linear frame buffer (the bank table holds only its end mark).
  EXPECT_EQ(display.frameBufferRowBytes, 1280);
  EXPECT_EQ(display.accessKind, 1);
  EXPECT_EQ(display.bankCrossings[0], 0xFF);
  EXPECT_EQ(display.bankCrossings[1], 0xFF);
  EXPECT_EQ(display.rowBufferBytes, (640u * 2 + 2 + 1280) * 2);
}

TEST_F(DisplayInfoTest, APreferredComponentIsTakenWhenItServes) {
  services.components = {{1, "C:\\A.CVC", 9, {7}, "A"}, {2, "C:\\B.CVC", 1, {7}, "B"}};
  Set("PreferredComponent", "c:\\b.cvc");  // compared without regard to case
  ASSERT_TRUE(Start(M::k565, ScreenCaps(16)));
  EXPECT_EQ(CurrentDisplay()->videoHardware.component, 2u);
}

TEST_F(DisplayInfoTest, WithoutAComponentTheSettingsSaySo) {
  for (bool unreachable : {false, true}) {
    services.settings.clear();
    services.registryUnreachable = unreachable;
    services.components = {{1, "C:\\A.CVC", 9, {6}, "A"}};  // not for 5-6-5
    ASSERT_TRUE(Start(M::k565, ScreenCaps(16)));
    EXPECT_EQ(CurrentDisplay()->videoHardware.component, 0u);
    EXPECT_EQ(CurrentDisplay()->accessKind, 0);
    EXPECT_EQ(services.Setting("Cinevo for Windows 32", "VHDW Component"), "None");
    EXPECT_EQ(services.Setting("Cinevo for Windows 32", "Video Hardware"), "Not directly supported");
    EXPECT_EQ(services.Setting("Video 32", "PreferredComponent"), "(unset)");
    ReleaseDisplay();
  }
}

TEST_F(DisplayInfoTest, AComponentsTextsAreCutToTheirFieldsWhenItLeavesThemUnended) {
  FakeComponent filler{1, "C:\\FILL.CVC", 1, {7}, "Fill"};
  filler.fillsWholeTexts = true;
  services.components = {filler};
  ASSERT_TRUE(Start(M::k565, ScreenCaps(16)));
  const VideoHardwareInfo& info = CurrentDisplay()->videoHardware;
  EXPECT_EQ(std::string(info.name), std::string(79, 'N'));
  EXPECT_EQ(std::string(info.description), std::string(81, 'D'));
  EXPECT_EQ(services.Setting("Cinevo for Windows 32", "VHDW Component"), std::string(79, 'N'));
  EXPECT_EQ(services.Setting("Cinevo for Windows 32", "Video Hardware"), std::string(81, 'D'));
  // A client's own instance fills the same fields again.
  EXPECT_EQ(OpenClientVideoHardware(&services.client), 0);
  EXPECT_EQ(std::string(info.name).size(), 79u);
  EXPECT_EQ(CloseClientVideoHardware(&services.client), 0);
}

TEST_F(DisplayInfoTest, ClientsOpenAndCloseTheirOwnInstance) {
  services.components = {{1, "C:\\A.CVC", 1, {7}, "A"}};
  ASSERT_TRUE(Start(M::k565, ScreenCaps(16)));
  ClientVideoHardware client;
  EXPECT_EQ(OpenClientVideoHardware(&client), 0);
  EXPECT_NE(client.instance, 0u);
  ASSERT_NE(client.access, nullptr);
  EXPECT_EQ(client.access(kQueryRowBytes, 0), 1280);
  EXPECT_EQ(services.openInstances, 1);
  EXPECT_EQ(CloseClientVideoHardware(&client), 0);
  EXPECT_EQ(client.instance, 0u);
  EXPECT_EQ(services.openInstances, 0);
  EXPECT_EQ(OpenClientVideoHardware(nullptr), kErrorParameter);
  EXPECT_EQ(CloseClientVideoHardware(nullptr), kErrorParameter);
  // A component that no longer serves the mode is refused and closed.
  services.components[0].modes = {6};
  EXPECT_EQ(OpenClientVideoHardware(&client), kErrorRefused);
  EXPECT_EQ(client.instance, 0u);
  EXPECT_EQ(services.openInstances, 0);
  // None chosen: -50.
  ReleaseDisplay();
  Set("Optimize", "Driver");
  ASSERT_TRUE(Start(M::k565, ScreenCaps(16)));
  EXPECT_EQ(OpenClientVideoHardware(&client), kErrorParameter);
}

TEST_F(DisplayInfoTest, SettingsAndLookupsOfTheMode) {
  Set("HardwareStretch", "0");
  ASSERT_TRUE(Start(M::kXbgr32, ScreenCaps(32)));
  EXPECT_EQ(GetHardwareStretchSetting(), 0);
  EXPECT_EQ(CurrentDisplay()->modeLookup, PixelLookupForMode(M::kXbgr32));
  EXPECT_EQ(CurrentDisplay()->defaultLookup, &DefaultPixelLookup());
  ReleaseDisplay();
  services.settings.clear();
  ASSERT_TRUE(Start(M::k555, ScreenCaps(16)));
  EXPECT_EQ(GetHardwareStretchSetting(), 1);
  EXPECT_EQ(CurrentDisplay()->modeLookup, nullptr);  // 5-5-5 needs none
}

TEST_F(DisplayInfoTest, RowBufferOfAWideScreenIsNotCutTo16Bits) {
  // (20,000 x 2 + 2 + 1,280) x 2 = 82,564 bytes; in 16 bits it would wrap
  // to 17,028 and leave the buffer short for its users.
  services.components = {{1, "C:\\A.CVC", 1, {6}, "A"}};
  DisplayCaps caps = ScreenCaps(16);
  caps.horizontalResolution = 20000;
  ASSERT_TRUE(Start(M::k555, caps));
  EXPECT_EQ(CurrentDisplay()->rowBufferBytes, 82564u);
}

TEST_F(DisplayInfoTest, AFailedAllocationFailsTheStart) {
  Set("Optimize", "DIB");
  services.allocationsLeft = 0;
  EXPECT_FALSE(Start(M::k555, ScreenCaps(16)));
  EXPECT_FALSE(InitDisplay(nullptr));  // no display device
}

TEST_F(DisplayInfoTest, PaletteTrackingRebuildsOnlyOnRealChanges) {
  auto device = std::make_unique<CountingDevice>(M::kPalette8);
  device->caps = ScreenCaps(8, 1, 256);
  for (std::uint32_t i = 0; i < 256; ++i) device->palette[i] = (i << 16) | ((255 - i) << 8) | (i / 2);
  CountingDevice* screen = device.get();
  ASSERT_TRUE(InitDisplay(std::move(device)));
  DisplayInfo& display = *CurrentDisplay();
  ASSERT_EQ(display.mode, M::kPalette8);
  auto nearest = [&](std::uint32_t c) { return display.colourLookup.get()[ColourCell(c)]; };
  // Entries 16 to 23 share a cell, which the first of them owns.
  EXPECT_EQ(nearest(screen->palette[16]), 16);
  EXPECT_EQ(nearest(screen->palette[20]), 16);

  const std::uint16_t start = UpdatePaletteTranslation();
  NoteSystemPaletteChanged();
  NoteSystemPaletteChanged();  // two notices, no real change
  EXPECT_EQ(UpdatePaletteTranslation(), start);
  EXPECT_EQ(screen->paletteReads, 3);  // the probe's two, then the one above

  screen->palette[10] = 0x123456;
  NoteSystemPaletteChanged();
  EXPECT_EQ(UpdatePaletteTranslation(), start + 1);
  EXPECT_EQ(nearest(0x123456), 10);
  EXPECT_EQ(display.CurrentPalette()[10], 0x123456u);

  // A reserved entry is left out of matching ...
  SetPaletteEntryReserved(10, 0x04);
  EXPECT_EQ(UpdatePaletteTranslation(), start + 2);
  EXPECT_NE(nearest(0x123456), 10);
  // ... unless fewer than 8 entries would be left.
  for (int i = 0; i < 256; ++i) SetPaletteEntryReserved(i, i < 249 ? 0x04 : 0);
  EXPECT_EQ(UpdatePaletteTranslation(), start + 3);
  EXPECT_EQ(nearest(0x123456), 10);
  // Setting what is already set changes nothing; bad indexes and other
  // bits are ignored.
  SetPaletteEntryReserved(10, 0x04 | 0x80);
  SetPaletteEntryReserved(256, 0x04);
  SetPaletteEntryReserved(-1, 0x04);
  EXPECT_EQ(UpdatePaletteTranslation(), start + 3);

  // With tracking off the sequence stays put, however the palette moves.
  SetPaletteTracking(false);
  screen->palette[11] = 0x654321;
  NoteSystemPaletteChanged();
  EXPECT_EQ(UpdatePaletteTranslation(), start + 3);
  SetPaletteTracking(true);
  services.FreeMemory(services.client.paletteFlags);
  services.client.paletteFlags = nullptr;

  // A thread that is no client changes nothing.
  services.isClient = false;
  SetPaletteEntryReserved(3, 0x04);
  EXPECT_EQ(services.client.paletteFlags, nullptr);
}

TEST(BankCrossingTable, ListsTheRowsWhereA64KBankEnds) {
  std::array<std::uint8_t, kBankCrossingBytes> table{};
  // 1280-byte rows of 2-byte pixels: row 51 starts at 65,280 and crosses
  // after 128 pixels; row 102 starts at 130,560 - 65,536 = 65,024 and
  // crosses after 256 pixels; 480 rows cross 9 times.
  BuildBankCrossingTable(table.data(), table.size(), 1280, 480, 2);
  auto word = [&](std::size_t at) { return platform::LoadLittleEndianU16(&table[at]); };
  EXPECT_EQ(word(0), 51);
  EXPECT_EQ(word(2), 128);
  EXPECT_EQ(word(4), 102);
  EXPECT_EQ(word(6), 256);
  EXPECT_EQ(word(36), 0xFFFF);
  // Entries go on while the room left before each, the capacity less 8
  // bytes less 4 a entry, is not negative: 16 bytes take three.
  table.fill(0);
  BuildBankCrossingTable(table.data(), 16, 1280, 480, 2);
  EXPECT_EQ(word(8), 153);
  EXPECT_EQ(word(12), 0xFFFF);
  // A full table: rows of 32 KB cross at every odd row, at their end, and
  // 600 bytes hold 149 of them and the end mark.
  table.fill(0xAA);
  BuildBankCrossingTable(table.data(), table.size(), 0x8000, 1000, 4);
  for (std::size_t entry = 0; entry < 149; ++entry) {
    ASSERT_EQ(word(4 * entry), 2 * entry + 1) << entry;
    ASSERT_EQ(word(4 * entry + 2), 0x2000) << entry;
  }
  EXPECT_EQ(word(596), 0xFFFF);
  EXPECT_EQ(table[598], 0xAA);
  // At 8 bytes or fewer there is room for the end mark only; below 2, for
  // nothing.
  for (std::size_t capacity : {8u, 7u, 2u}) {
    table.fill(0xAA);
    BuildBankCrossingTable(table.data(), capacity, 1280, 480, 2);
    EXPECT_EQ(word(0), 0xFFFF) << capacity;
    EXPECT_EQ(table[2], 0xAA) << capacity;
  }
  table.fill(0xAA);
  BuildBankCrossingTable(table.data(), 1, 1280, 480, 2);
  EXPECT_EQ(table[0], 0xAA);
}

// The layer's emulated display, in each of its depths and layouts.
class LayerDisplayTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ReleaseDisplay();
    platform::test_hooks::SetDisplayMode(640, 480, 16);
    platform::test_hooks::ClearDisplayModeChanges();
  }
  FakeServices services;
  ScopedImagingServices scoped{services};
};

TEST_F(LayerDisplayTest, EveryEmulatedLayoutGivesItsMode) {
  struct Case {
    int bits;
    bool fiveSixFive;
    int mode;
  };
  const Case cases[] = {{8, false, 5}, {15, false, 6}, {16, false, 6}, {16, true, 7}, {24, false, 11}, {32, false, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bits << (c.fiveSixFive ? " 5-6-5" : ""));
    ASSERT_TRUE(c.fiveSixFive ? platform::test_hooks::SetDisplayMode565(640, 480)
                              : platform::test_hooks::SetDisplayMode(640, 480, c.bits));
    ASSERT_TRUE(InitDisplay());
    EXPECT_EQ(GetDisplayMode(), c.mode);
    const DisplayInfo& display = *CurrentDisplay();
    EXPECT_EQ(display.caps.horizontalResolution, 640);
    EXPECT_EQ(display.colourLookup != nullptr, c.mode == 5);
    ReleaseDisplay();
  }
}

}  // namespace
}  // namespace movielib::imaging
