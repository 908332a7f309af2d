// Water: SFXE records checked before use, wave frames drawn from the card
// page as the record says and shown at the record's frame rate, ripples
// played three times round their point, and the display's ownership of
// both.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "display/display.h"
#include "gfx/region/owned_region.h"
#include "platform/testing/clock.h"
#include "testing/pattern_pages_test_support.h"
#include "water/sfxe_record.h"
#include "water/water_effects.h"
#include "water_effect.h"

namespace game {
namespace {

using test_support::kFrame;
using test_support::kView;
using test_support::NewPixel;
using test_support::OldPixel;
using test_support::Resource;

constexpr Rect kWater{0, 300, 608, 392};
constexpr std::int16_t kWave = 301;
constexpr std::int16_t kRipple = 302;

worldw::Bytes Encoded(const worldw::WaterEffect& effect) { return worldw::EncodeWaterEffect(effect); }

std::optional<SfxeRecord> Read(const worldw::Bytes& bytes, std::string* why = nullptr) {
  return SfxeRecord::Read(bytes.data(), bytes.size(), why);
}

void Put32(worldw::Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

TEST(SfxeRecordTest, ARecordIsReadOnlyWhenItsCountsAndOffsetsHold) {
  const worldw::Bytes good = Encoded(worldw::MakeRippleWater(kWater, 15, 4, 2));
  const std::optional<SfxeRecord> record = Read(good);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->FrameCount(), 4);
  EXPECT_EQ(record->FramesPerSecond(), 15);
  EXPECT_EQ(record->IntervalMs(), 66u);
  EXPECT_TRUE(rectEqual(&record->GetRect(), &kWater));

  struct Damage {
    const char* what;
    void (*apply)(worldw::Bytes&);
  };
  const Damage damages[] = {
      {"no frames", [](worldw::Bytes& b) { b[2] = b[3] = 0; }},
      {"no frames per second", [](worldw::Bytes& b) { b[16] = b[17] = 0; }},
      {"frame table past the record", [](worldw::Bytes& b) { Put32(b, 4, static_cast<std::uint32_t>(b.size() - 8)); }},
      {"frame table past the record", [](worldw::Bytes& b) { Put32(b, 4, 0xFFFFFFF0u); }},
      {"frame script past the record", [](worldw::Bytes& b) { Put32(b, 18 + 4, static_cast<std::uint32_t>(b.size())); }},
      {"shorter than its header", [](worldw::Bytes& b) { b.resize(17); }},
  };
  for (const Damage& damage : damages) {
    worldw::Bytes bytes = good;
    damage.apply(bytes);
    std::string why;
    EXPECT_FALSE(Read(bytes, &why).has_value()) << damage.what;
    EXPECT_EQ(why, damage.what);
  }
}

// A script that runs off the record's end, or meets a command outside the
// format, ends its frame there.
TEST(SfxeRecordTest, AFrameScriptEndsAtTheRecordsEndAndAtUnknownCommands) {
  worldw::Bytes bytes = Encoded(worldw::MakeRippleWater(Rect{0, 0, 10, 3}, 15, 1, 1));
  const std::optional<SfxeRecord> whole = Read(bytes);
  ASSERT_TRUE(whole.has_value());
  const auto commands = [](const SfxeRecord& record) {
    SfxeRecord::Reader reader = record.Frame(0);
    SfxeCommand command;
    std::string codes;
    while (reader.Next(&command)) codes += std::to_string(command.code);
    return codes;
  };
  EXPECT_EQ(commands(*whole), "313131");
  worldw::Bytes cut(bytes.begin(), bytes.end() - 20);  // in the middle of the second row's run
  EXPECT_EQ(commands(*Read(cut)), "31");
  bytes[18 + 4 + 10 + 1] = 9;  // the first row's end becomes command 9
  EXPECT_EQ(commands(*Read(bytes)), "3");
}

class WaterTest : public test_support::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    wave_ = worldw::MakeRippleWater(kWater, 15, 5, 3);
    ripple_ = worldw::MakeRingRipple(Rect{0, 0, 40, 30}, 20, 4, 3);
    // Rows of runs past the rect's bottom, each taking the card's row 10.
    worldw::WaterEffect tall = worldw::MakeRippleWater(Rect{0, 380, 608, 420}, 15, 1, 0);
    tall.rect.bottom = 390;
    for (auto& row : tall.frames[0])
      for (worldw::WaterRun& run : row) run.sourceRow = 10;
    OpenPictures({Resource("SFXE", kWave, Encoded(wave_)), Resource("SFXE", kRipple, Encoded(ripple_)),
                  Resource("SFXE", 303, {0, 0, 0, 1}), Resource("SFXE", 311, Encoded(tall)),
                  Resource("SFXE", 315, Encoded(worldw::MakeRippleWater(kWater, 15, 2, 1))),
                  Resource("SFXE", 320, Encoded(worldw::MakeRippleWater(kWater, 20, 2, 1))),
                  Resource("SFXE", 399, Encoded(worldw::MakeRippleWater(kWater, 1000, 2, 1)))});
    display_ = std::make_unique<ADisplay>(kFrame, kView, window_, buffer_, card_, nullptr);
    display_->SetHooks(&hooks_);
    test_support::PaintPage(card_, NewPixel);
    test_support::PaintPage(buffer_, NewPixel);
  }
  // The buffer as the wave's frame f leaves it.
  std::uint16_t WaveFrame(int f, int x, int y) const {
    if (y < kWater.top || y >= kWater.bottom) return NewPixel(x, y);
    for (const worldw::WaterRun& run : wave_.frames[f][y - kWater.top])
      if (x >= run.destinationX && x < run.destinationX + run.length)
        return NewPixel(run.sourceX + x - run.destinationX, run.sourceRow);
    return NewPixel(x, y);
  }

  class Hooks : public DisplayHooks {
   public:
    void ActivateFirstWater() override { ++activations; }
    GfxRegion MovieRegion() override { return movies; }
    int activations = 0;
    GfxRegion movies = 0;
  };
  Hooks hooks_;
  worldw::WaterEffect wave_;
  worldw::WaterEffect ripple_;
};

TEST_F(WaterTest, AWaveDrawsItsFramesInTurnAtItsFrameRateAndShowsThem) {
  display_->MakeWater(kWave, 0);
  ASSERT_NE(display_->GetWaveEffect(), nullptr);
  EXPECT_EQ(display_->GetWaveEffect()->IntervalMs(), 66u);
  for (int round = 0; round < 2; ++round) {
    for (int f = 0; f < 5; ++f) {
      display_->StepAmbientEffects();
      std::string first;
      ASSERT_EQ(test_support::PageDiffering(
                    buffer_, kView, [&](int x, int y) { return WaveFrame(f, x, y); }, &first),
                0u)
          << "frame " << f << ": " << first;
      EXPECT_EQ(ShownDiffering(kWater, [&](int x, int y) { return WaveFrame(f, x, y); }), 0u) << "frame " << f;
      // Not again before its interval, however often the tick comes.
      platform::test_hooks::AdvanceClock(65);
      display_->StepAmbientEffects();
      EXPECT_EQ(display_->GetWaveEffect()->CurrentFrame(), (f + 1) % 5);
      platform::test_hooks::AdvanceClock(1);
    }
  }
}

TEST_F(WaterTest, TheIntervalFollowsTheFramesPerSecond) {
  struct Rate {
    std::int16_t id;
    std::uint32_t intervalMs;
  };
  for (const Rate& rate : {Rate{315, 66}, Rate{320, 50}, Rate{399, 1}}) {
    display_->MakeWater(rate.id, 0);
    EXPECT_EQ(display_->GetWaveEffect()->IntervalMs(), rate.intervalMs) << rate.id;
  }
}

TEST_F(WaterTest, AFrameWithMoreRowsThanItsRectStopsAtTheRectsBottom) {
  display_->MakeWater(311, 0);  // forty rows of runs, ten rows of rect
  display_->StepAmbientEffects();
  EXPECT_EQ(test_support::PageDiffering(buffer_, kFrame,
                                        [](int x, int y) { return y >= 380 && y < 390 ? NewPixel(x, 10) : NewPixel(x, y); }),
            0u);
}

TEST_F(WaterTest, MissingOrDamagedRecordsMakeWaterThatNeverDraws) {
  test_support::ReportRecorder reports;
  display_->MakeWater(999, 0);  // no such record: quietly nothing
  ASSERT_NE(display_->GetWaveEffect(), nullptr);
  EXPECT_FALSE(display_->GetWaveEffect()->IsLoaded());
  EXPECT_TRUE(reports.reports().empty());
  display_->MakeWater(303, 0);  // shorter than its header
  EXPECT_FALSE(display_->GetWaveEffect()->IsLoaded());
  EXPECT_TRUE(reports.Has("WaveEffect :: ReadSfxeFile", "SFXE 303"));
  display_->StepAmbientEffects();
  EXPECT_EQ(test_support::PageDiffering(buffer_, kFrame, NewPixel), 0u);
}

TEST_F(WaterTest, TheDisplayMakesReplacesAndClearsItsWater) {
  test_support::ReportRecorder reports;
  display_->MakeWater(kWave, 0);
  display_->MakeWater(kRipple, 1);  // either kind replaces both
  EXPECT_EQ(display_->GetWaveEffect(), nullptr);
  ASSERT_NE(display_->GetRippleEffect(), nullptr);
  display_->MakeWater(kWave, 2);
  EXPECT_TRUE(reports.Has("ADisplay :: MakeWater", "Unknown water effect type"));
  EXPECT_EQ(display_->GetRippleEffect(), nullptr);
  display_->MakeWater(kWave, 0);
  display_->SetWaterEnabled(0);
  EXPECT_EQ(display_->GetWaveEffect(), nullptr);
  display_->MakeWater(kWave, 0);
  EXPECT_EQ(display_->GetWaveEffect(), nullptr);  // water is off
  EXPECT_EQ(hooks_.activations, 0);
  display_->SetWaterEnabled(1);
  EXPECT_EQ(hooks_.activations, 1);  // the card's first water again
  display_->MakeWater(kWave, 0);
  display_->ClearWater();
  EXPECT_EQ(display_->GetWaveEffect(), nullptr);
}

// A ripple waits to be started; then plays its frames three times round
// the point, and leaves the card's pixels behind it.
TEST_F(WaterTest, ARipplePlaysThreeRoundsAtItsPointEachTimeItStarts) {
  display_->MakeWater(kRipple, 1);
  RippleEffect& ripple = *display_->GetRippleEffect();
  EXPECT_EQ(ripple.IntervalMs(), 50u);
  display_->StepAmbientEffects();
  EXPECT_EQ(test_support::PageDiffering(buffer_, kFrame, NewPixel), 0u);  // not started

  const Point centre{300, 200};
  const Rect area{280, 185, 320, 215};
  for (int time = 0; time < 2; ++time) {
    ripple.Start(centre);
    int drawn = 0;
    while (ripple.IsRunning() && drawn < 100) {
      const int f = ripple.CurrentFrame();
      display_->StepAmbientEffects();
      if (f < 4) {
        ++drawn;
        // The screen shows the frame: the card's pixels at its points.
        EXPECT_EQ(ShownDiffering(area,
                                 [&](int x, int y) {
                                   const auto& point = ripple_.displacements[f][y - area.top][0].points[x - area.left];
                                   return NewPixel(area.left + point.first, area.top + point.second);
                                 }),
                  0u)
            << "frame " << f;
        // The buffer already has the card back, for the next frame.
        EXPECT_EQ(test_support::PageDiffering(buffer_, area, NewPixel), 0u);
      }
      platform::test_hooks::AdvanceClock(50);
    }
    EXPECT_EQ(drawn, 3 * 4) << "start " << time;
    EXPECT_EQ(test_support::PageDiffering(buffer_, kFrame, NewPixel), 0u);
    EXPECT_EQ(ShownDiffering(area, NewPixel), 0u);
  }
}

// A movie playing over the water (a beacon over the sea): the water's
// frames reach the screen everywhere but where the movie is, so the movie
// is never painted over between two of its own frames.
TEST_F(WaterTest, WaterUnderAPlayingMovieLeavesTheMoviesAreaAlone) {
  constexpr Rect kMovie{200, 340, 400, 392};
  constexpr std::uint16_t kMovieFrame = 0x7FFF;
  vorlak::gfx::OwnedRegion movies;
  rgnSetRect(movies.get(), &kMovie);
  hooks_.movies = movies.get();
  Fill(window_, kMovie, kMovieFrame);
  const auto movieFrame = [](int, int) { return kMovieFrame; };

  display_->MakeWater(kWave, 0);
  for (int f = 0; f < 5; ++f) {
    display_->StepAmbientEffects();
    EXPECT_EQ(ShownDiffering(kMovie, movieFrame), 0u) << "wave frame " << f;
    EXPECT_EQ(ShownDiffering(Rect{0, 300, 200, 392}, [&](int x, int y) { return WaveFrame(f, x, y); }), 0u)
        << "wave frame " << f << " beside the movie";
    platform::test_hooks::AdvanceClock(66);
  }

  // A ripple on the movie's edge: its rounds and the repair after them.
  display_->MakeWater(kRipple, 1);
  RippleEffect& ripple = *display_->GetRippleEffect();
  ripple.Start(Point{300, 340});
  for (int step = 0; step < 100 && ripple.IsRunning(); ++step) {
    display_->StepAmbientEffects();
    EXPECT_EQ(ShownDiffering(kMovie, movieFrame), 0u) << "ripple step " << step;
    platform::test_hooks::AdvanceClock(50);
  }
  EXPECT_FALSE(ripple.IsRunning());
  hooks_.movies = 0;
}

}  // namespace
}  // namespace game
