// The game's sounds in the program on the sample world, heard through the
// layer's null device: each card's ambient tone, crossfaded into the next
// card's as the player moves, with its balance; the lever's click played
// once and done with by the game's own tick; the crossroads' MPEG audio
// hum; the ambient sounds switched off and on from the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/drivers/drivers_test_hooks.h"
#include "cluster/save_load.h"
#include "menus/menu_bar.h"
#include "parser/command_parser.h"
#include "platform/testing/audio.h"
#include "platform/testing/temp_folder.h"
#include "program_test_support.h"
#include "sound/sound_manager.h"
#include "win/user.h"

namespace game {
namespace {

namespace hooks = platform::test_hooks;

constexpr std::uint32_t kRate = 22050;
// 20 ms, or 100 ms where tones 110 Hz apart must be told apart (whole
// periods of each).
constexpr std::size_t kShortWindow = kRate / 50;
constexpr std::size_t kLongWindow = kRate / 10;

// The amplitude of one frequency in a window of one channel (Goertzel).
double Level(const std::vector<std::int16_t>& frames, std::size_t first, std::size_t window, int channel,
             double hertz) {
  const double w = 2 * M_PI * hertz / kRate;
  double s1 = 0, s2 = 0;
  for (std::size_t i = 0; i < window; ++i) {
    const double s = frames[(first + i) * 2 + channel] + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) * 2 / window;
}

// One level per window of what was heard.
std::vector<double> Levels(const std::vector<std::int16_t>& frames, std::size_t window, int channel, double hertz) {
  std::vector<double> levels;
  for (std::size_t first = 0; (first + window) * 2 <= frames.size(); first += window)
    levels.push_back(Level(frames, first, window, channel, hertz));
  return levels;
}

class SoundPlayTest : public test_support::ProgramTest {
 protected:
  void SetUp() override {
    hooks::UseWaveOutputs({});
    hooks::SetNullAudioRate(kRate);
    hooks::CaptureNullAudio(true);
    ProgramTest::SetUp();
  }
  void TearDown() override {
    ProgramTest::TearDown();
    hooks::WaitForWaveCallbacks();
    hooks::CaptureNullAudio(false);
    hooks::SetNullAudioRate(44100);
    hooks::UseDesktopWaveOutputs();
  }

  // The program's loop with the sound output kept level with the clock.
  void PlayHeard(int ms) {
    for (int elapsed = 0; elapsed < ms; elapsed += 5) {
      hooks::AdvanceClock(5);
      hooks::CatchUpNullAudio();
      hooks::WaitForWaveCallbacks();
      vorlak::audio::drivers::test_hooks::RunOutputFeedersOnce();
      application_->RunPass();
    }
  }
  void ClickHeard(int x, int y, int ms) {
    ScriptMoveTo(x, y);
    ScriptButton(true, x, y);
    ScriptButton(false, x, y);
    PlayHeard(ms);
  }
  ASoundManager& Sounds() { return *Cluster().GetSounds().GetManager(); }
  // The entrance's opening script has run and the tune it plays is over.
  // The tune's last note has the click's pitch, and its notes follow one
  // another by timers started as each note's turn is taken, so on a loaded
  // machine they come later on the test's clock than they are written.
  bool UntilTheEntrancesTuneHasEnded() {
    for (int waited = 0; waited < 60000; waited += 5) {
      if (Cluster().Parser().GetPendingCount() == 0 && Sounds().GetForegroundSound() == nullptr) return true;
      PlayHeard(5);
    }
    return false;
  }
};

TEST_F(SoundPlayTest, TheLeversClickIsHeardOnceAndEndsByItselfOverTheAmbientTone) {
  PlayHeard(6000);  // the entrance's tone fades in
  ASSERT_TRUE(UntilTheEntrancesTuneHasEnded());
  hooks::TakeNullAudio();
  ClickHeard(480, 250, 1000);
  const std::vector<std::int16_t> heard = hooks::TakeNullAudio();
  const std::vector<double> click = Levels(heard, kShortWindow, 0, 880);
  const std::vector<double> ambient = Levels(heard, kShortWindow, 0, 220);
  ASSERT_GT(click.size(), 40u);
  int runs = 0, loud = 0;
  for (std::size_t i = 0; i < click.size(); ++i) {
    if (click[i] <= 1000) continue;
    ++loud;
    if (i == 0 || click[i - 1] <= 1000) ++runs;
  }
  EXPECT_EQ(runs, 1) << "heard once";
  EXPECT_GE(loud, 4) << "for about its 120 ms";
  EXPECT_LE(loud, 8);
  for (double level : ambient) EXPECT_GT(level, 1000) << "the ambient tone goes on under it";
  EXPECT_EQ(Sounds().GetForegroundSound(), nullptr) << "the tick's poll saw it end and let it go";
}

// Door to hall: the entrance's 220 Hz fades out while the hall's 330 Hz,
// balanced to the left, fades in; for a while both are heard.
TEST_F(SoundPlayTest, ACardChangeCrossfadesToTheNextCardsToneWithItsBalance) {
  PlayHeard(6000);
  ClickHeard(480, 250, 500);  // the lever opens the door
  hooks::TakeNullAudio();
  ClickHeard(300, 150, 8000);  // through it
  ASSERT_EQ(CardIndex(), 2);
  const std::vector<std::int16_t> heard = hooks::TakeNullAudio();
  const std::vector<double> entrance = Levels(heard, kLongWindow, 0, 220);
  const std::vector<double> hall = Levels(heard, kLongWindow, 0, 330);
  const std::vector<double> hallRight = Levels(heard, kLongWindow, 1, 330);
  ASSERT_GT(entrance.size(), 60u);
  EXPECT_GT(entrance.front(), 2000);
  EXPECT_LT(hall.front(), 200);
  EXPECT_LT(entrance.back(), 50) << "the old tone is gone";
  EXPECT_GT(hall.back(), 2000);
  // The old tone falls and the new one rises with no jump between windows,
  // and for a while both sound.
  int both = 0;
  for (std::size_t i = 1; i < hall.size(); ++i) {
    EXPECT_LE(entrance[i], entrance[i - 1] * 1.05 + 20) << i;
    EXPECT_GE(hall[i], hall[i - 1] * 0.95 - 20) << i;
    if (entrance[i] > 500 && hall[i] > 500) ++both;
  }
  EXPECT_GT(both, 3);
  EXPECT_GT(hall.back(), 2.5 * hallRight.back()) << "balanced to the left";
  EXPECT_GT(hallRight.back(), 200);
}

// The crossroads' hum is MPEG audio (encoding 2, Layer II): the game
// decodes it, and it is heard at its pitch once the entrance's has faded.
TEST_F(SoundPlayTest, TheCrossroadsHumIsMpegAudioAndIsHeard) {
  PlayHeard(6000);
  ClickHeard(490, 365, 8000);  // the path to the crossroads
  ASSERT_EQ(CardIndex(), 20);
  ASSERT_EQ(Sounds().GetCurrentSetId(), 207);
  ASSERT_EQ(Sounds().GetCurrentCount(), 1u);
  const ASound& hum = Sounds().GetCurrentSound(0);
  EXPECT_EQ(hum.GetError(), 0);
  EXPECT_TRUE(hum.IsOpened());
  EXPECT_TRUE(hum.IsPlaying());
  hooks::TakeNullAudio();
  PlayHeard(1000);
  const std::vector<double> levels = Levels(hooks::TakeNullAudio(), kLongWindow, 0, 294);
  ASSERT_FALSE(levels.empty());
  // Where the looping hum comes round to its start its level halves for a
  // few tens of milliseconds: one window may hold that seam, and the hum is
  // still heard there.
  EXPECT_LE(std::count_if(levels.begin(), levels.end(), [](double level) { return level <= 1500; }), 1);
  for (double level : levels) EXPECT_GT(level, 1000);
}

// Options > Ambient Sounds: off silences the card's hum at once and on
// brings it back; a game saved with them off loads silent, and a new game
// (which has them on) is heard again.
TEST_F(SoundPlayTest, AmbientSoundsOffSilencesTheHumAndOnBringsItBack) {
  platform::test_hooks::TempFolder folder;
  const FileSpec saved(folder.Host("quiet.vlm").c_str());
  PlayHeard(6000);
  ASSERT_TRUE(UntilTheEntrancesTuneHasEnded());
  // What is heard of the entrance's 220 Hz hum in the last 500 ms of
  // 1500 ms played, and whether the menu item and the variable say it is on.
  auto hum = [&] {
    hooks::TakeNullAudio();
    PlayHeard(1500);
    const std::vector<double> levels = Levels(hooks::TakeNullAudio(), kLongWindow, 0, 220);
    double loudest = 0;
    for (std::size_t i = levels.size() - 5; i < levels.size(); ++i) loudest = std::max(loudest, levels[i]);
    return loudest;
  };
  auto menuSaysOn = [] {
    const TMenuBar* menuBar = TApplication::Get()->GetMenuBar();
    return (GetMenuState(menuBar->GetMenu(), kMenuAmbients, MF_BYCOMMAND) & MF_CHECKED) != 0;
  };
  auto post = [&](std::int32_t code, std::int16_t id) {
    ASSERT_EQ(gMessageQueue->Post(nullptr, gController, code, 0, id, Point{0, 0}, 0, 0, kPriorityInput, 0, 0, 0), 0);
    PlayHeard(50);
  };
  auto choose = [&](std::int16_t id) { post(kEventMenuCommand, id); };
  const double on = hum();
  ASSERT_GT(on, 1000);
  ASSERT_TRUE(menuSaysOn());

  choose(kMenuAmbients);
  EXPECT_FALSE(menuSaysOn());
  EXPECT_EQ(Variables().GetValue("VelmorAmbients").Get(), 0);
  EXPECT_LT(hum(), 50) << "off";
  choose(kMenuAmbients);
  EXPECT_TRUE(menuSaysOn());
  EXPECT_GT(hum(), on * 0.8) << "on again";

  choose(kMenuAmbients);
  ASSERT_EQ(SaveLoad().Save(saved, 0), SaveLoad::kSaved);
  choose(kMenuAmbients);
  ASSERT_GT(hum(), on * 0.8);
  ASSERT_EQ(SaveLoad().Load(saved), 0);
  EXPECT_FALSE(menuSaysOn());
  EXPECT_LT(hum(), 50) << "loaded with them off";
  choose(kMenuAmbients);
  EXPECT_GT(hum(), on * 0.8) << "switched on after the load";

  choose(kMenuAmbients);
  ASSERT_LT(hum(), 50);
  post(kEventNewGame, 0);  // as after an ending: nothing is offered to save
  PlayHeard(6000);
  ASSERT_TRUE(UntilTheEntrancesTuneHasEnded());
  EXPECT_TRUE(menuSaysOn());
  EXPECT_GT(hum(), on * 0.8) << "a new game has them on";
}

}  // namespace
}  // namespace game
