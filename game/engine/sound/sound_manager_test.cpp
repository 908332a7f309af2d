// The game's sound manager over the running audio manager, the mixer and
// the layer's null device, whose output the tests read back: background
// sets fading in, crossfading and retargeting, balance, foreground sounds
// ending by themselves, sounds a script thread waits for while the game
// goes away and comes back, the sound thread waiting for the manager's lock
// as the game goes and resting while it is away, and the sample world's
// tune (a MIDI piece) heard note by note through the synthesizer.
#include "sound/sound_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "audio/audio.h"
#include "audio/drivers/drivers_test_hooks.h"
#include "config/config.h"
#include "file/file.h"
#include "os/os.h"
#include "os/threads/os_lock_holds.h"
#include "os/threads/os_yield_at.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"
#include "platform/testing/tone.h"
#include "settings/ini_file.h"
#include "sine_tone.h"
#include "sound/sound_ramp.h"
#include "sound_writer.h"
#include "testing/game_test_support.h"
#include "win/user.h"
#include "world_text.h"

namespace game {
namespace {

constexpr std::uint32_t kRate = 22050;
constexpr std::int16_t kLeftTone = 1;   // one second of tone
constexpr std::int16_t kShortTone = 2;  // a tenth of a second
constexpr std::int16_t kOtherTone = 3;
constexpr char kShortName[] = "a short tone";
constexpr std::int16_t kAllVolumes[] = {256, 256};
constexpr std::int16_t kCentred[] = {0, 0};

worldw::WorldResource Tone(std::int16_t id, std::size_t frames, const char* name = "") {
  const auto samples = worldw::SineTone(441.0, kRate, frames, 12000.0);
  auto data = sndw::WriteWave(sndw::Pcm16Sound(kRate, 1, samples));
  EXPECT_TRUE(data.has_value());
  return worldw::WorldResource{kSoundResourceType, static_cast<std::uint16_t>(id), name, *data};
}

// Peak magnitude of each channel over the frames.
struct Peaks {
  int left = 0;
  int right = 0;
};
Peaks PeaksOf(const std::vector<std::int16_t>& frames) {
  Peaks peaks;
  for (std::size_t i = 0; i + 1 < frames.size(); i += 2) {
    peaks.left = std::max(peaks.left, std::abs(static_cast<int>(frames[i])));
    peaks.right = std::max(peaks.right, std::abs(static_cast<int>(frames[i + 1])));
  }
  return peaks;
}

// The engine's settings file, read again.
void WriteEngineSettings(const std::string& text) {
  FileSpec system;
  ASSERT_EQ(fileGetSystemDirectory(&system), 0);
  FileHandle* file = fileOpen(FileSpec(system, "VORLAK.INI"), kFileModeWrite | kFileModeOpenAlways | kFileModeTruncate);
  ASSERT_NE(file, nullptr);
  std::uint32_t length = static_cast<std::uint32_t>(text.size());
  EXPECT_EQ(fileWrite(file, text.data(), &length), 0);
  EXPECT_EQ(fileClose(file, 0), 0);
  ASSERT_EQ(configInit(), 0);
}

class SoundManagerTest : public test_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    platform::test_hooks::UseWaveOutputs({});
    platform::test_hooks::SetNullAudioRate(kRate);
    platform::test_hooks::CaptureNullAudio(true);
    // The output drivers post their calls to the main window.
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "SoundManagerTestMain";
    RegisterClassA(&windowClass);
    mainWindow_ = CreateWindowExA(0, "SoundManagerTestMain", "Main", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(mainWindow_, nullptr);
    osSetMainWindow(mainWindow_);
    // The mixer in stereo at 16 bits (its defaults are mono, 8 bits), so
    // that balances are heard.
    WriteEngineSettings("[DadoRez]\r\nulFrameRate=22050\r\nuSampleSize=16\r\nfStereo=1\r\n");
    ASSERT_EQ(audioInit(), 0);
    OpenWorld(test_support::OneArchive({Tone(kLeftTone, kRate), Tone(kShortTone, kRate / 10, kShortName),
                                        Tone(kOtherTone, kRate)}));
  }
  void TearDown() override {
    manager_.reset();
    audioTerm();
    platform::test_hooks::WaitForWaveCallbacks();
    platform::test_hooks::CaptureNullAudio(false);
    platform::test_hooks::SetNullAudioRate(44100);
    platform::test_hooks::UseDesktopWaveOutputs();
    WriteEngineSettings("");
    osSetMainWindow(nullptr);
    if (mainWindow_ != nullptr) DestroyWindow(mainWindow_);
    UnregisterClassA("SoundManagerTestMain", nullptr);
    EngineTest::TearDown();
  }

  ASoundManager& Manager(SoundSettings settings = {}) {
    if (manager_ == nullptr) manager_ = std::make_unique<ASoundManager>(settings);
    return *manager_;
  }

  // Time moves on in 10 ms steps: the timers due run, the null device
  // plays what is due, the main thread delivers what was posted to it and
  // polls the sounds, and the cooperative threads (the sound thread among
  // them) get their turn.
  void Run(std::uint32_t ms) {
    for (std::uint32_t done = 0; done < ms; done += 10) {
      platform::test_hooks::AdvanceClock(10);
      platform::test_hooks::WaitForDueTimers();  // a MIDI piece's sequencer steps on timers
      platform::test_hooks::CatchUpNullAudio();
      platform::test_hooks::WaitForWaveCallbacks();
      vorlak::audio::drivers::test_hooks::RunOutputFeedersOnce();
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
      osSleep(0);
      if (manager_ != nullptr) manager_->Poll();
    }
  }

  HWND mainWindow_ = nullptr;
  std::unique_ptr<ASoundManager> manager_;
};

TEST_F(SoundManagerTest, SettingsRefuseADivisorOfZero) {
  const std::string path = folder_.Host("velmor.ini");
  const AIniFile ini(FileSpec(path.c_str()));
  EXPECT_EQ(ReadSoundSettings(ini).volumeDivisor, 256);
  EXPECT_EQ(ReadSoundSettings(ini).streamBufferMs, 8000u);
  for (const char* refused : {"0", "-4"}) {
    ASSERT_EQ(ini.WriteString("SoundSettings", "VolumeDivisorWin", refused), 0);
    EXPECT_EQ(ReadSoundSettings(ini).volumeDivisor, 256) << refused;
  }
  ASSERT_EQ(ini.WriteInt("SoundSettings", "VolumeDivisorWin", 128), 0);
  ASSERT_EQ(ini.WriteInt("SoundSettings", "StreamBuffer", 2000), 0);
  EXPECT_EQ(ReadSoundSettings(ini).volumeDivisor, 128);
  EXPECT_EQ(ReadSoundSettings(ini).streamBufferMs, 2000u);
}

// A set fading in from silence reaches its volume in as many passes as the
// ramp takes, one pass every 50 ms, and is heard louder as it goes.
TEST_F(SoundManagerTest, FadeInReachesItsVolumeInTheRampsPasses) {
  ASoundManager& manager = Manager();
  const std::int16_t ids[] = {kLeftTone};
  ASSERT_EQ(manager.PlaySoundSet(0, 1, ids, 1, 256, kAllVolumes, kCentred, kFadeInNew), 0);
  ASSERT_EQ(manager.GetCurrentCount(), 1u);
  EXPECT_TRUE(manager.GetCurrentSound(0).IsPlaying());
  EXPECT_EQ(manager.GetCurrentVolume(0), 0);

  // A thirtieth of the way each pass (at least 1), truncated: from 0 to
  // 256 that is 108 passes, five and a half seconds of the thread.
  platform::test_hooks::TakeNullAudio();
  Run(100);
  const int early = PeaksOf(platform::test_hooks::TakeNullAudio()).left;
  const std::int16_t already = manager.GetCurrentVolume(0);
  int passes = 0;
  for (std::int16_t v = 0; v != 256; ++passes) {
    const double step = (256 - v) / 30.0;
    v = static_cast<std::int16_t>(v + static_cast<int>(step < 1 ? 1 : step));
  }
  EXPECT_EQ(passes, 108);
  int taken = 0;
  for (std::int16_t v = 0; v != already; ++taken) {
    const double step = (256 - v) / 30.0;
    v = static_cast<std::int16_t>(v + static_cast<int>(step < 1 ? 1 : step));
  }
  EXPECT_EQ(taken, 2) << "the thread's passes in the first 100 ms";
  for (; taken < 200 && manager.GetCurrentVolume(0) != 256; ++taken) manager.RampStep();
  EXPECT_EQ(taken, passes);
  EXPECT_FALSE(manager.IsRampPending() && manager.GetCurrentVolume(0) != 256);
  platform::test_hooks::TakeNullAudio();
  Run(100);
  const auto heard = platform::test_hooks::TakeNullAudio();
  const int full = PeaksOf(heard).left;
  EXPECT_GT(full, 4000);
  EXPECT_LT(early, full / 2);
}

// Counting passes from the start: the thread's own passes, one each 50 ms.
TEST_F(SoundManagerTest, TheSoundThreadRampsEveryFiftyMilliseconds) {
  ASoundManager& manager = Manager();
  const std::int16_t ids[] = {kLeftTone};
  const std::int16_t ten[] = {10};
  ASSERT_EQ(manager.PlaySoundSet(0, 1, ids, 1, 256, ten, kCentred, kFadeInNew), 0);
  ASSERT_EQ(manager.GetCurrentVolume(0), 0);
  // A target 10 above is reached in 10 passes of 1.
  Run(500);
  EXPECT_EQ(manager.GetCurrentVolume(0), 10);
  EXPECT_FALSE(manager.IsRampPending());
}

// Once every volume is where it goes, the sound thread sleeps until a ramp
// starts again: a still card's sounds cost no turns of the threads.
TEST_F(SoundManagerTest, TheSoundThreadSleepsWhileNothingRamps) {
  ASoundManager& manager = Manager();
  const std::int16_t ids[] = {kLeftTone};
  const std::int16_t ten[] = {10};
  ASSERT_EQ(manager.PlaySoundSet(0, 1, ids, 1, 256, ten, kCentred, kFadeInNew), 0);
  Run(600);  // the last step, and the pause after it
  ASSERT_FALSE(manager.IsRampPending());
  EXPECT_EQ(osTimeToNextWork(osGetTime()), std::nullopt) << "no thread is due";
  // A new target wakes it: it ramps again, one step a pass.
  const std::int16_t twenty[] = {20};
  ASSERT_EQ(manager.PlaySoundSet(0, 1, ids, 1, 256, twenty, kCentred, 0), 0);
  Run(500);
  EXPECT_EQ(manager.GetCurrentVolume(0), 20);
  EXPECT_FALSE(manager.IsRampPending());
}

// A new set crossfades: the old one goes on sounding while it fades out and
// is freed once silent; a list with the same first sound is the same set:
// it only retargets (nothing starts again), and sounds it lacks are added.
TEST_F(SoundManagerTest, CardChangesCrossfadeAndTheSameSetRetargets) {
  ASoundManager& manager = Manager();
  const std::int16_t first[] = {kLeftTone};
  const std::int16_t second[] = {kOtherTone};
  ASSERT_EQ(manager.PlaySoundSet(0, 1, first, 1, 256, kAllVolumes, kCentred, 0), 0);
  EXPECT_EQ(manager.GetCurrentVolume(0), 256);
  ASSERT_EQ(manager.PlaySoundSet(0, 1, second, 1, 256, kAllVolumes, kCentred, kFadeOutOld | kFadeInNew), 0);
  EXPECT_EQ(manager.GetCurrentSetId(), kOtherTone);
  ASSERT_EQ(manager.GetFadingCount(), 1u);
  manager.RampStep();
  EXPECT_LT(manager.GetFadingVolume(0), 256);
  EXPECT_GT(manager.GetCurrentVolume(0), 0);
  for (int i = 0; i < 200 && manager.GetFadingCount() != 0; ++i) manager.RampStep();
  EXPECT_EQ(manager.GetFadingCount(), 0u);
  EXPECT_EQ(manager.GetCurrentVolume(0), 256);

  // The same list with another volume: the playing sound is kept.
  ASound* playing = &manager.GetCurrentSound(0);
  const std::int16_t half[] = {128};
  ASSERT_EQ(manager.PlaySoundSet(0, 1, second, 1, 256, half, kCentred, kFadeOutOld | kFadeInNew), 0);
  EXPECT_EQ(&manager.GetCurrentSound(0), playing);
  EXPECT_EQ(manager.GetFadingCount(), 0u);
  manager.RampStep();
  EXPECT_EQ(manager.GetCurrentVolume(0), 256 - 128 / 30);

  // Same first sound, longer list: still the same set. The playing sound
  // goes on as it was, and the sound it lacked joins it at its volume;
  // nothing fades.
  for (int i = 0; i < 200 && manager.IsRampPending(); ++i) manager.RampStep();
  ASSERT_EQ(manager.PlaySoundSet(0, 1, second, 1, 256, kAllVolumes, kCentred, 0), 0);
  for (int i = 0; i < 200 && manager.IsRampPending(); ++i) manager.RampStep();
  ASSERT_EQ(manager.GetCurrentVolume(0), 256);
  const std::int16_t longer[] = {kOtherTone, kLeftTone};
  ASSERT_EQ(manager.PlaySoundSet(0, 2, longer, 1, 256, kAllVolumes, kCentred, kFadeOutOld | kFadeInNew), 0);
  EXPECT_EQ(manager.GetCurrentSetId(), kOtherTone);
  ASSERT_EQ(manager.GetCurrentCount(), 2u);
  EXPECT_EQ(&manager.GetCurrentSound(0), playing);
  EXPECT_TRUE(playing->IsPlaying());
  EXPECT_EQ(manager.GetCurrentVolume(0), 256);
  EXPECT_TRUE(manager.GetCurrentSound(1).IsPlaying());
  EXPECT_EQ(manager.GetCurrentVolume(1), 256);
  EXPECT_EQ(manager.GetFadingCount(), 0u);
  manager.RampStep();
  EXPECT_EQ(manager.GetCurrentVolume(0), 256) << "kept at full volume";

  manager.StopBackground(1);
  EXPECT_EQ(manager.GetCurrentSetId(), -1);
  EXPECT_EQ(manager.GetFadingCount(), 2u);
  for (int i = 0; i < 200 && manager.GetFadingCount() != 0; ++i) manager.RampStep();
  EXPECT_EQ(manager.GetFadingCount(), 0u);
  platform::test_hooks::TakeNullAudio();
  Run(100);
  EXPECT_EQ(PeaksOf(platform::test_hooks::TakeNullAudio()).left, 0);
}

// Balances are held to -256..256 and ramp toward a new target with the
// retargeted set.
TEST_F(SoundManagerTest, BalanceIsHeldAndRamped) {
  ASoundManager& manager = Manager();
  const std::int16_t ids[] = {kLeftTone};
  const std::int16_t far[] = {300};
  ASSERT_EQ(manager.PlaySoundSet(0, 1, ids, 1, 256, kAllVolumes, far, 0), 0);
  EXPECT_EQ(manager.GetCurrentSound(0).GetBalance(), 256);
  const std::int16_t left[] = {-25 + 256};
  ASSERT_EQ(manager.PlaySoundSet(0, 1, ids, 1, 256, kAllVolumes, left, 0), 0);
  manager.RampStep();
  EXPECT_EQ(manager.GetCurrentSound(0).GetBalance(), 254);
  for (int i = 0; i < 20 && manager.IsRampPending(); ++i) manager.RampStep();
  EXPECT_EQ(manager.GetCurrentSound(0).GetBalance(), 231);
}

// Heard: a sound balanced all the way to one side is heard on that side
// only, and a centred one on both alike.
TEST_F(SoundManagerTest, BalanceIsHeardOnItsSide) {
  ASoundManager& manager = Manager();
  const std::int16_t ids[] = {kLeftTone};
  struct Case {
    std::int16_t balance;
    bool left;
    bool right;
  };
  for (const Case& c : {Case{-256, true, false}, Case{256, false, true}, Case{0, true, true}}) {
    const std::int16_t balances[] = {c.balance};
    ASSERT_EQ(manager.PlaySoundSet(0, 1, ids, 1, 256, kAllVolumes, balances, 0), 0);
    Run(50);
    platform::test_hooks::TakeNullAudio();
    Run(100);
    const Peaks peaks = PeaksOf(platform::test_hooks::TakeNullAudio());
    EXPECT_EQ(peaks.left > 2000, c.left) << c.balance << ": left " << peaks.left;
    EXPECT_EQ(peaks.right > 2000, c.right) << c.balance << ": right " << peaks.right;
    if (c.left && c.right) {
      EXPECT_NEAR(peaks.left, peaks.right, peaks.left / 10);
    }
    manager.StopBackground(0);
  }
}

// On the mixer's mono output (its default layout) a balance has no side to
// go to: a sound is heard whole wherever it is panned.
TEST_F(SoundManagerTest, OnTheDefaultMonoOutputEveryBalanceIsHeardWhole) {
  audioTerm();
  WriteEngineSettings("");
  ASSERT_EQ(audioInit(), 0);
  ASoundManager& manager = Manager();
  const std::int16_t ids[] = {kLeftTone};
  for (const std::int16_t balance : {-256, 0, 128, 256}) {
    const std::int16_t balances[] = {balance};
    ASSERT_EQ(manager.PlaySoundSet(0, 1, ids, 1, 256, kAllVolumes, balances, 0), 0);
    Run(50);
    platform::test_hooks::TakeNullAudio();
    Run(100);
    const Peaks peaks = PeaksOf(platform::test_hooks::TakeNullAudio());
    // The tone's amplitude is 12000, cut to 8 bits on the way.
    EXPECT_GT(peaks.left, 11000) << balance;
    EXPECT_EQ(peaks.left, peaks.right) << balance;
    manager.StopBackground(0);
  }
}

// A foreground sound plays once; its end is noticed by the idle poll, which
// deletes it, without anything touching it afterwards. A deferred one waits
// for the flush.
TEST_F(SoundManagerTest, ForegroundSoundPlaysOnceAndEndsByItself) {
  ASoundManager& manager = Manager();
  platform::test_hooks::TakeNullAudio();
  ASSERT_EQ(manager.PlayForegroundNamed(kShortName, 256, 0), 0);
  ASSERT_NE(manager.GetForegroundSound(), nullptr);
  EXPECT_TRUE(manager.GetForegroundSound()->IsOpened()) << manager.GetForegroundSound()->GetError();
  Run(300);
  EXPECT_EQ(manager.GetForegroundSound(), nullptr);
  EXPECT_GT(PeaksOf(platform::test_hooks::TakeNullAudio()).left, 4000);
  Run(100);
  EXPECT_EQ(PeaksOf(platform::test_hooks::TakeNullAudio()).left, 0);

  ASSERT_EQ(manager.PlayForeground(kShortTone, 256, 1), 0);
  Run(100);
  EXPECT_EQ(PeaksOf(platform::test_hooks::TakeNullAudio()).left, 0);
  ASSERT_NE(manager.GetForegroundSound(), nullptr);
  EXPECT_FALSE(manager.GetForegroundSound()->IsPlaying());
  manager.StartDeferredForeground();
  Run(300);
  EXPECT_GT(PeaksOf(platform::test_hooks::TakeNullAudio()).left, 4000);
  EXPECT_EQ(manager.GetForegroundSound(), nullptr);

  // A sound that does not exist still ends (at the next poll); so does one
  // whose name is far too long to be any resource's.
  ASSERT_EQ(manager.PlayForeground(999, 256, 0), 0);
  Run(10);
  EXPECT_EQ(manager.GetForegroundSound(), nullptr);
  ASSERT_EQ(manager.PlayForegroundNamed(std::string(300, 'a').c_str(), 256, 0), 0);
  Run(10);
  EXPECT_EQ(manager.GetForegroundSound(), nullptr);
}

// A set started from a cooperative thread other than the main one: the
// sounds open on the main thread's poll while the starter waits without
// holding the manager's lock.
TEST_F(SoundManagerTest, ASetStartedFromAnotherThreadOpensThroughThePoll) {
  ASoundManager& manager = Manager();
  struct Start {
    ASoundManager* manager;
    bool done = false;
  } start{&manager};
  OsThread* thread = osCreateThread(
      [](void* parameter) {
        auto* s = static_cast<Start*>(parameter);
        const std::int16_t ids[] = {kLeftTone, kOtherTone};
        s->manager->PlaySoundSet(0, 2, ids, 1, 256, kAllVolumes, kCentred, 0);
        s->done = true;
      },
      &start, 4096, 1);
  ASSERT_NE(thread, nullptr);
  osResumeThread(thread);
  for (int i = 0; i < 100 && !start.done; ++i) Run(10);
  ASSERT_TRUE(start.done);
  ASSERT_EQ(manager.GetCurrentCount(), 2u);
  EXPECT_TRUE(manager.GetCurrentSound(0).IsOpened());
  EXPECT_TRUE(manager.GetCurrentSound(1).IsPlaying());
  osWaitForObject(thread, -1);
  osDeleteObject(thread);
}

// A cooperative thread standing in for the script thread: it makes one
// call on the manager, which may wait there for the main thread's poll.
class SoundCallerThread {
 public:
  SoundCallerThread(ASoundManager& manager, void (*call)(ASoundManager&)) : manager_(manager), call_(call) {
    thread_ = osCreateThread(
        [](void* self) {
          auto* caller = static_cast<SoundCallerThread*>(self);
          caller->call_(caller->manager_);
          caller->done_ = true;
        },
        this, 4096, 1);
    if (thread_ != nullptr) osResumeThread(thread_);
  }
  ~SoundCallerThread() {
    if (thread_ == nullptr) return;
    osWaitForObject(thread_, -1);
    osDeleteObject(thread_);
  }
  SoundCallerThread(const SoundCallerThread&) = delete;
  SoundCallerThread& operator=(const SoundCallerThread&) = delete;

  bool Started() const { return thread_ != nullptr; }
  bool Done() const { return done_; }

 private:
  ASoundManager& manager_;
  void (*call_)(ASoundManager&);
  OsThread* thread_ = nullptr;
  bool done_ = false;
};

void StartTwoToneSet(ASoundManager& manager) {
  const std::int16_t ids[] = {kLeftTone, kOtherTone};
  manager.PlaySoundSet(0, 2, ids, 1, 256, kAllVolumes, kCentred, 0);
}

// The game comes back as the program brings it back: the application makes
// the audio manager active before the game's sounds resume.
void ComeBackToTheGame(ASoundManager& manager) {
  ASSERT_EQ(audioSetActive(1), 0);
  manager.SetActive(true);
}

// The main thread gives the other threads turns, without a poll, until the
// manager has sounds waiting to open.
bool UntilSoundsAwaitTheirOpen(ASoundManager& manager) {
  for (int turn = 0; turn < 100 && manager.GetAwaitedOpenCount() == 0; ++turn) osSleep(0);
  return manager.GetAwaitedOpenCount() != 0;
}

// The player switches away while the script thread waits for its set's
// sounds to open: the thread goes on (a quit may be waiting for it), the
// set joins closed and silent, and it opens and plays once the game is back.
TEST_F(SoundManagerTest, ASetWaitingToOpenWhenTheGameGoesAwayJoinsClosedAndPlaysOnItsReturn) {
  ASoundManager& manager = Manager();
  SoundCallerThread caller(manager, StartTwoToneSet);
  ASSERT_TRUE(caller.Started());
  ASSERT_TRUE(UntilSoundsAwaitTheirOpen(manager));
  manager.SetActive(false);
  platform::test_hooks::TakeNullAudio();
  Run(100);
  EXPECT_TRUE(caller.Done()) << "the script thread still waits while the game is away";
  ASSERT_EQ(manager.GetCurrentCount(), 2u);
  EXPECT_FALSE(manager.GetCurrentSound(0).IsOpened());
  EXPECT_FALSE(manager.GetCurrentSound(1).IsOpened());
  EXPECT_EQ(manager.GetAwaitedOpenCount(), 0u);
  EXPECT_EQ(PeaksOf(platform::test_hooks::TakeNullAudio()).left, 0);

  ComeBackToTheGame(manager);
  Run(200);
  EXPECT_TRUE(manager.GetCurrentSound(0).IsPlaying());
  EXPECT_TRUE(manager.GetCurrentSound(1).IsPlaying());
  EXPECT_GT(PeaksOf(platform::test_hooks::TakeNullAudio()).left, 4000);
}

// Away while the first sound waits and back while the second does: the
// first, whose open was forgone, opens too before the set starts (started
// unopened, it would wait for the poll under the manager's lock).
TEST_F(SoundManagerTest, ASetWhoseGameWentAwayAndCameBackWhileItOpenedOpensEverySound) {
  ASoundManager& manager = Manager();
  SoundCallerThread caller(manager, StartTwoToneSet);
  ASSERT_TRUE(caller.Started());
  ASSERT_TRUE(UntilSoundsAwaitTheirOpen(manager));
  manager.SetActive(false);
  manager.Poll();  // the first sound's open is forgone
  osSleep(0);      // the thread goes on to wait for the second
  ComeBackToTheGame(manager);
  platform::test_hooks::TakeNullAudio();
  for (int i = 0; i < 20 && !caller.Done(); ++i) Run(10);
  ASSERT_TRUE(caller.Done());
  ASSERT_EQ(manager.GetCurrentCount(), 2u);
  EXPECT_TRUE(manager.GetCurrentSound(0).IsOpened());
  EXPECT_TRUE(manager.GetCurrentSound(1).IsOpened());
  Run(200);
  EXPECT_TRUE(manager.GetCurrentSound(0).IsPlaying());
  EXPECT_TRUE(manager.GetCurrentSound(1).IsPlaying());
  EXPECT_GT(PeaksOf(platform::test_hooks::TakeNullAudio()).left, 4000);
}

// The script thread asks for {left tone, other tone} while {left tone} plays
// (so only the other tone is new), the left tone full on the left, the
// other at half volume on the right.
void AddTheOtherToneOnTheRight(ASoundManager& manager) {
  const std::int16_t ids[] = {kLeftTone, kOtherTone};
  const std::int16_t volumes[] = {256, 128};
  const std::int16_t balances[] = {-256, 256};
  manager.PlaySoundSet(0, 2, ids, 1, 256, volumes, balances, 0);
}

// While the script thread's set waits for its new sound to open, the main
// thread changes the set (a click on an item of the strip stops the
// background; a card's set replaces it; a card's script plays the very
// set itself): the script's set is then made against the set as it is
// once its sounds are open, each sound in its own place at its own volume
// and balance, and heard so.
TEST_F(SoundManagerTest, ASetThatChangesWhileAScriptsSetOpensIsTakenAsItIsThen) {
  struct Case {
    const char* change;
    void (*onTheMainThread)(ASoundManager&);
  };
  const Case cases[] = {
      {"the background stopped", [](ASoundManager& m) { m.StopBackground(0); }},
      {"another set played",
       [](ASoundManager& m) {
         const std::int16_t ids[] = {kShortTone};
         m.PlaySoundSet(0, 1, ids, 1, 256, kAllVolumes, kCentred, 0);
       }},
      {"the same set played", AddTheOtherToneOnTheRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    manager_.reset();
    ASoundManager& manager = Manager();
    const std::int16_t first[] = {kLeftTone};
    const std::int16_t full[] = {256};
    const std::int16_t left[] = {-256};
    ASSERT_EQ(manager.PlaySoundSet(0, 1, first, 1, 256, full, left, 0), 0);
    {
      SoundCallerThread caller(manager, AddTheOtherToneOnTheRight);
      ASSERT_TRUE(caller.Started());
      ASSERT_TRUE(UntilSoundsAwaitTheirOpen(manager));
      c.onTheMainThread(manager);
      for (int i = 0; i < 50 && !caller.Done(); ++i) Run(10);
      ASSERT_TRUE(caller.Done());
    }
    EXPECT_EQ(manager.GetCurrentSetId(), kLeftTone);
    EXPECT_EQ(manager.GetCurrentCount(), 2u);
    if (manager.GetCurrentCount() != 2u) continue;
    EXPECT_EQ(manager.GetCurrentVolume(0), 256);
    EXPECT_EQ(manager.GetCurrentSound(0).GetBalance(), -256);
    EXPECT_EQ(manager.GetCurrentVolume(1), 128);
    EXPECT_EQ(manager.GetCurrentSound(1).GetBalance(), 256);
    Run(100);
    platform::test_hooks::TakeNullAudio();
    Run(100);
    const Peaks peaks = PeaksOf(platform::test_hooks::TakeNullAudio());
    EXPECT_GT(peaks.left, 4000);
    EXPECT_GT(peaks.right, 2000) << "the other tone is heard on its side";
    EXPECT_LT(peaks.right, peaks.left * 3 / 4) << "at its own volume";
  }
}

// A foreground sound the script thread asks for while the game is away is
// let go unheard: the thread goes on, and nothing plays on the return.
TEST_F(SoundManagerTest, AForegroundSoundAskedForWhileTheGameIsAwayIsLetGoUnheard) {
  ASoundManager& manager = Manager();
  manager.SetActive(false);
  SoundCallerThread caller(manager, [](ASoundManager& m) { m.PlayForegroundNamed(kShortName, 256, 0); });
  ASSERT_TRUE(caller.Started());
  platform::test_hooks::TakeNullAudio();
  Run(100);
  EXPECT_TRUE(caller.Done()) << "the script thread still waits while the game is away";
  EXPECT_EQ(manager.GetForegroundSound(), nullptr);
  ComeBackToTheGame(manager);
  Run(300);
  EXPECT_EQ(manager.GetForegroundSound(), nullptr);
  EXPECT_EQ(PeaksOf(platform::test_hooks::TakeNullAudio()).left, 0);
}

// The player switches away while the sound thread waits for the manager's
// lock to take its ramp's next step (the script thread, or the main thread
// itself, held the lock when the step fell due). The lock goes to the
// waiting thread once the game has gone; the thread takes no step while the
// game is away and lets go of the lock, so that the game's return (or its
// end) can take it, and the sounds play again once the game is back.
TEST_F(SoundManagerTest, TheSoundThreadWaitingForTheLockAsTheGameGoesAwayLetsGoOfIt) {
  ASoundManager& manager = Manager();
  OsMutex* const lock = manager.GetLock();
  const std::int16_t ids[] = {kLeftTone, kOtherTone};
  ASSERT_EQ(manager.PlaySoundSet(0, 2, ids, 1, 256, kAllVolumes, kCentred, kFadeInNew), 0);
  Run(100);
  ASSERT_TRUE(manager.IsRampPending());
  {
    vorlak::threads::MutexHold script(lock);
    // The thread's next step falls due: it comes to the lock and waits.
    platform::test_hooks::AdvanceClock(kSoundRampPeriodMs);
    osSleep(0);
    manager.SetActive(false);
  }
  ASSERT_EQ(osWaitForObject(lock, 0), kThreadErrTimedOut) << "the sound thread was not waiting for the lock";
  // The threads' turns, without the poll (which takes the lock).
  for (int turn = 0; turn < 10; ++turn) {
    platform::test_hooks::AdvanceClock(10);
    osSleep(0);
  }
  if (osWaitForObject(lock, 0) != 0) {
    // Every later call on the manager would wait for the lock for good: the
    // manager is left as it is, and the test ends without it.
    static_cast<void>(manager_.release());
    FAIL() << "a thread that does not run keeps the manager's lock";
  }
  osReleaseMutex(lock);

  ComeBackToTheGame(manager);
  platform::test_hooks::TakeNullAudio();
  Run(200);
  EXPECT_TRUE(manager.GetCurrentSound(0).IsPlaying());
  EXPECT_TRUE(manager.GetCurrentSound(1).IsPlaying());
  EXPECT_GT(PeaksOf(platform::test_hooks::TakeNullAudio()).left, 4000);
}

// While the game is away the sound thread takes no turns, even for a fade
// asked for meanwhile (the background stopped with a fade): the fade goes
// on once the game is back, and the faded set is freed.
TEST_F(SoundManagerTest, TheSoundThreadRestsWhileTheGameIsAwayAndFadesOnceItIsBack) {
  ASoundManager& manager = Manager();
  const std::int16_t ids[] = {kLeftTone, kOtherTone};
  ASSERT_EQ(manager.PlaySoundSet(0, 2, ids, 1, 256, kAllVolumes, kCentred, kFadeInNew), 0);
  Run(100);
  manager.SetActive(false);
  manager.StopBackground(1);
  ASSERT_EQ(manager.GetFadingCount(), 2u);
  ASSERT_TRUE(manager.IsRampPending());
  const std::int16_t away = manager.GetFadingVolume(0);
  Run(500);
  EXPECT_EQ(manager.GetFadingVolume(0), away) << "the fade went on while the game was away";
  EXPECT_EQ(osTimeToNextWork(osGetTime()), std::nullopt) << "a thread is due while the game is away";

  ComeBackToTheGame(manager);
  Run(100);
  EXPECT_LT(manager.GetFadingVolume(0), away);
  for (int i = 0; i < 200 && manager.GetFadingCount() != 0; ++i) Run(50);
  EXPECT_EQ(manager.GetFadingCount(), 0u);
}

// The sample world's tune, a MIDI piece among its sounds, played as the
// entrance's opening plays it (a foreground sound at full volume): the
// manager opens it as the audio manager's MIDI object on the default MIDI
// device, whose synthesizer mixes into the null device, and each note is
// heard at its pitch, in turn, until the piece ends by itself.
TEST_F(SoundManagerTest, TheSampleWorldsTuneIsHeardNoteByNote) {
  constexpr std::uint16_t kTuneId = 211;
  struct stat font {};
  ASSERT_EQ(stat(platform::test_hooks::DefaultMidiSoundFont(), &font), 0)
      << "the General MIDI sound font is missing: run scripts/setup.sh (package timgm6mb-soundfont)";
  std::ifstream description(VELMOR_SAMPLE_WORLD);
  const worldw::World world = worldw::ReadWorldText(description, VELMOR_SAMPLE_WORLD);
  const worldw::WorldResource* tune = nullptr;
  // Sound numbers are each stack's own: the tune is the first stack's.
  for (const worldw::WorldArchive& archive : world.archives) {
    if (archive.path != "data/a_sounds.vlk") continue;
    for (const worldw::WorldResource& resource : archive.resources) {
      if (resource.type == kSoundResourceType && resource.id == kTuneId) tune = &resource;
    }
  }
  ASSERT_NE(tune, nullptr) << "the sample world has no tWAV " << kTuneId;
  worldw::World tuneOnly;
  tuneOnly.archives.push_back(worldw::WorldArchive{"data/tune.vlk", {*tune}});
  OpenWorld(tuneOnly);

  ASoundManager& manager = Manager();
  platform::test_hooks::TakeNullAudio();
  ASSERT_EQ(manager.PlayForeground(static_cast<std::int16_t>(kTuneId), 256, 0), 0);
  ASSERT_NE(manager.GetForegroundSound(), nullptr);
  ASSERT_TRUE(manager.GetForegroundSound()->IsOpened()) << manager.GetForegroundSound()->GetError();
  Run(2600);
  EXPECT_EQ(manager.GetForegroundSound(), nullptr) << "the tune has not ended";
  const std::vector<std::int16_t> played = platform::test_hooks::TakeNullAudio();

  namespace tone = platform::test_hooks::tone;
  struct Note {
    std::uint32_t startMs;
    double hertz;
  };
  for (const Note& note : {Note{0, 440.0}, Note{500, 523.25}, Note{1000, 659.26}, Note{1500, 880.0}}) {
    const auto heard = tone::LeftChannel(played, kRate * (note.startMs + 100) / 1000, kRate * 3 / 10);
    EXPECT_GT(tone::Rms(heard), 300.0) << note.hertz;
    EXPECT_NEAR(tone::StrongestFrequency(heard, kRate, 100, 2000), note.hertz, note.hertz * 0.02) << note.startMs;
  }
}

}  // namespace
}  // namespace game
