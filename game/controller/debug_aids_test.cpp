// The debugging aids in the program on the sample world: the overlay's
// lines in the strip under the view and its hotspot frames, refreshed by
// the stack's tick, and the screen dump read back pixel for pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cluster/screen_dump.h"
#include "cluster/text_overlay.h"
#include "platform/byte_fields.h"
#include "program_test_support.h"
#include "utilities/game_media.h"

namespace game {
namespace {

namespace hooks = platform::test_hooks;

// A channel of 0x00RRGGBB within 8 of the overlay's colour's.
bool Near(std::uint32_t shown, std::uint32_t rgb) {
  for (int shift : {16, 8, 0})
    if (std::abs(static_cast<int>(shown >> shift & 0xFF) - static_cast<int>(rgb >> shift & 0xFF)) > 8) return false;
  return true;
}

class DebugAidsTest : public test_support::ProgramTest {
 protected:
  void TearDown() override {
    SetDebugInfoEnabled(false);
    SetShowHotspots(false);
    ProgramTest::TearDown();
  }
  void Move(int x, int y) {
    ScriptMoveTo(x, y);
    Play(100);
  }
  hooks::PresentedFrame Frame() {
    hooks::PresentedFrame frame;
    EXPECT_TRUE(hooks::LastPresentedFrame(frame_, &frame));
    return frame;
  }
  // Pixels of the overlay's green in the rows.
  int GreenIn(int top, int bottom) {
    const hooks::PresentedFrame frame = Frame();
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 608; ++x)
        if (Near(ShownIn(frame, x, y), kOverlayGreen)) ++count;
    return count;
  }
};

TEST_F(DebugAidsTest, TheCardLineNamesTheCardThePointerAndTheHotspotsUnderIt) {
  Move(300, 150);
  EXPECT_EQ(ATextOverlay::CardInfoText(Cluster()),
            "Stack/Card: astak1,  TolvarCardID: 1001,  Mouse Pos: (300,150),  Hotspots hit: 1, ");
  Move(20, 20);
  EXPECT_EQ(ATextOverlay::CardInfoText(Cluster()),
            "Stack/Card: astak1,  TolvarCardID: 1001,  Mouse Pos: (20,20),  Hotspots hit: ");
  EXPECT_EQ(ATextOverlay::ProcessorInfoText(5, true), "Processor type: 5,  MMX: TRUE");
  EXPECT_EQ(ATextOverlay::ProcessorInfoText(6, false), "Processor type: 6,  MMX: FALSE");
}

// Slots for codes 1 and 3, none for 2: the list stops at 2.
class TwoSlots final : public GameMedia {
 public:
  class Slot final : public BlockingMovie {
   public:
    void OpenWaiting() override {}
    std::int32_t Duration() override { return 0; }
    void SetLoop(bool) override {}
    bool IsStarted() override { return true; }
    void Play() override {}
    void Poll() override {}
    bool IsPlaying() override { return true; }
    std::int32_t Time() override { return 0; }
    void SetTime(std::int32_t) override {}
    void Stop() override {}
    void Hide() override {}
  };
  void PauseAllMovies() override {}
  void ResumeAllMovies() override {}
  void SuspendForeground() override {}
  void ResumeForeground() override {}
  BlockingMovie* FindMovie(std::int16_t code) override { return code == 1 || code == 3 ? &slot_ : nullptr; }
  std::uint32_t CurrentForegroundSound() override { return 0; }
  bool IsForegroundPlaying(std::uint32_t) override { return false; }

 private:
  Slot slot_;
};

TEST_F(DebugAidsTest, TheMovieLineStopsAtTheFirstCodeWithoutASlot) {
  TwoSlots slots;
  GameMedia* previous = SetGameMedia(&slots);
  EXPECT_EQ(ATextOverlay::MovieInfoText(), "Movie: 1,  ");
  SetGameMedia(previous);
}

// The tick draws the overlay's lines into the strip every half second while
// debug info is on; they stay in the overlay's three rows.
TEST_F(DebugAidsTest, DebugInfoWritesItsLinesIntoTheStripUnderTheView) {
  Move(300, 150);
  EXPECT_EQ(GreenIn(392, 436), 0);
  SetDebugInfoEnabled(true);
  Play(1100);
  EXPECT_GT(GreenIn(399, 410), 30) << "the card line";
  EXPECT_EQ(GreenIn(419, 436), 0) << "below the three lines";
  EXPECT_EQ(GreenIn(0, 392), 0) << "the view is left alone";

  // A line of the console's: the one line, in its colour, cleared first.
  // The console keeps its line for as long as it is open: the port current
  // before is current again between its drawings.
  {
    GfxPort* const current = gfxGetPort();
    ATextOverlay line(Cluster(), 1, 3);
    EXPECT_EQ(gfxGetPort(), current);
    line.DrawTextLine("goto 2", OverlayColor(kOverlayRed));
    EXPECT_EQ(gfxGetPort(), current);
  }
  Play(10);
  const hooks::PresentedFrame frame = Frame();
  int red = 0;
  for (int y = 419; y < 428; ++y)
    for (int x = 0; x < 100; ++x) red += Near(ShownIn(frame, x, y), kOverlayRed);
  EXPECT_GT(red, 10) << "shown three rows down";
}

// Every hotspot framed, green when enabled and red when not, and labelled
// on a black box with where its click goes.
TEST_F(DebugAidsTest, HotspotBoxesFrameEveryHotspotAndLabelWhereItLeads) {
  Cluster().GetStack()->GetCard()->EnableHotspot(3, false);  // the lantern
  SetShowHotspots(true);
  Play(1100);
  const hooks::PresentedFrame frame = Frame();
  const auto at = [&](int x, int y) { return ShownIn(frame, x, y); };
  EXPECT_TRUE(Near(at(250, 200), kOverlayGreen)) << "the door's left edge";
  EXPECT_TRUE(Near(at(359, 200), kOverlayGreen)) << "and its right";
  EXPECT_TRUE(Near(at(60, 160), kOverlayRed)) << "the disabled lantern";
  EXPECT_TRUE(Near(at(140, 300), kOverlayGreen)) << "the gallery's";
  EXPECT_EQ(at(141, 251), 0u) << "the gallery's go-to-card label box";
  int labelInk = 0;
  for (int y = 250; y < 260; ++y)
    for (int x = 142; x < 160; ++x) labelInk += Near(at(x, y), kOverlayGreen);
  EXPECT_GT(labelInk, 3) << "\"G4\" on it";
}

// A go-to-stack is labelled with the stack and the global card id, on a
// box one line below the hotspot's top; the click still goes there.
TEST_F(DebugAidsTest, AGoToStackIsLabelledWithTheStackAndTheCardItLeadsTo) {
  ASSERT_EQ(Cluster().GetStack()->LoadCard(6), 0);  // the marsh
  SetShowHotspots(true);
  Play(1100);
  const hooks::PresentedFrame frame = Frame();
  const auto at = [&](int x, int y) { return ShownIn(frame, x, y); };
  EXPECT_TRUE(Near(at(300, 340), kOverlayGreen)) << "the back hotspot's top edge";
  EXPECT_EQ(at(1, 350), 0u) << "its go-to-stack label box";
  int labelInk = 0;
  for (int y = 349; y < 360; ++y)
    for (int x = 2; x < 60; ++x) labelInk += Near(at(x, y), kOverlayGreen);
  EXPECT_GT(labelInk, 10) << "\"S0C1003\" on it";
  SetShowHotspots(false);
  Click(300, 370);
  Play(600);
  EXPECT_EQ(CardIndex(), 3);
}

std::vector<std::uint8_t> ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The dump lands in the per-user folder (the program's folder may not be
// written) as "<stack><card>.bmp", a 16-bit picture of the frame as shown.
TEST_F(DebugAidsTest, AScreenDumpReadsBackPixelForPixel) {
  Click(480, 250);  // the lever: the door opens, the picture changes
  ASSERT_EQ(DumpScreenToBitmap(Cluster()), "astak1.bmp");
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  ASSERT_NE(dataHome, nullptr);
  const std::vector<std::uint8_t> file = ReadHost(std::string(dataHome) + "/velmor/astak1.bmp");
  constexpr int kWidth = 608, kHeight = 436;
  ASSERT_EQ(file.size(), 54u + kWidth * 2 * kHeight);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[28], 16);
  const hooks::PresentedFrame frame = Frame();
  int differing = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t at = 54 + (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 2;
      const unsigned dumped = platform::LoadLittleEndianU16(&file[at]);
      const std::uint32_t shown = ShownIn(frame, x, y);
      const unsigned shown555 = ((shown >> 19) & 0x1F) << 10 | ((shown >> 11) & 0x1F) << 5 | ((shown >> 3) & 0x1F);
      differing += (dumped & 0x7FFF) != shown555;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_FALSE(std::ifstream(std::string(VELMOR_PROGRAM_DIR) + "/astak1.bmp").good()) << "not in the program folder";
}

}  // namespace
}  // namespace game
