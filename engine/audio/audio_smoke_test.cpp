// The whole sound path as the program takes it: a sound made by our sound
// writer, stored in an archive and found again through the resource
// manager, played by the audio manager through the mixer and the engine's
// own output drivers, onto the layer's null device (read back frame by
// frame) and onto the desktop's device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio.h"
#include "audio/drivers/drivers_test_support.h"
#include "audio/sound_devices.h"
#include "mem/mem.h"
#include "os/os.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"
#include "res/res.h"
#include "sound_writer.h"
#include "timer/timer.h"
#include "platform/lock_order.h"

namespace vorlak::audio {
namespace {

constexpr ResType kSoundType = ResTypeFromText("tWAV");
constexpr std::uint16_t kSoundId = 7;
constexpr std::uint16_t kRate = 44100;
constexpr std::uint32_t kHeadMs = 100;  // a streamed sound's head; the rest is read while it plays

// What a callback was told. The end is told from whichever thread saw it.
class Notifications {
 public:
  static void Listen(AOBJ, const AudioNotification* notification, std::uintptr_t userData) {
    auto& self = *reinterpret_cast<Notifications*>(userData);
    std::lock_guard lock(self.mutex_);
    self.heard_.emplace_back(notification->code, notification->value);
  }
  std::uintptr_t user() { return reinterpret_cast<std::uintptr_t>(this); }
  void Clear() {
    std::lock_guard lock(mutex_);
    heard_.clear();
  }

  std::vector<std::pair<std::uint16_t, std::uint16_t>> Heard() {
    std::lock_guard lock(mutex_);
    return heard_;
  }
  bool Ended() {
    std::lock_guard lock(mutex_);
    return std::any_of(heard_.begin(), heard_.end(), [](const auto& n) { return n.first == kAudioFinished; });
  }

 private:
  platform::RankedMutex mutex_{platform::LockRank::kTestRecords};
  std::vector<std::pair<std::uint16_t, std::uint16_t>> heard_;
};

const std::vector<std::pair<std::uint16_t, std::uint16_t>> kPlayedToTheEnd{{kAudioStarted, 0}, {kAudioFinished, 0}};

struct Driver {
  const char* name;
  bool directSound;
};
void PrintTo(const Driver& driver, std::ostream* out) { *out << driver.name; }

// The engine's managers (OS, memory, file, configuration, timer, resource)
// with the audio manager over the built-in sound devices, which install the
// engine's output drivers themselves. The mixer and the null device both
// run at 44,100 Hz, 16-bit stereo, so a sound of that format passes through
// unchanged.
class AudioSmokeTest : public drivers::test_support::OutputDriversTest, public ::testing::WithParamInterface<Driver> {
 protected:
  void SetUp() override {
    OutputDriversTest::SetUp();
    if (HasFatalFailure()) return;
    UseSoundDevices(nullptr);
    mixer::UseOutputDriverLayer(nullptr);
    ASSERT_EQ(timerInit(), 0);
    ASSERT_EQ(resInit(), 0);
  }

  void TearDown() override {
    audioTerm();
    if (loaded_ != 0) resRelease(std::exchange(loaded_, 0), 1);
    if (archive_ != 0) resCloseArchive(std::exchange(archive_, 0), 0, 1);
    resTerm();
    timerTerm();
    OutputDriversTest::TearDown();
  }

  void StartAudio() {
    WriteSettings(std::string(kWideOutput) + "[DirectSound]\r\nfEnable=" + (GetParam().directSound ? "1" : "0") +
                  "\r\n");
    ASSERT_EQ(audioInit(), 0);
  }

  // Writes the sound into a new archive, closes it and opens it again for
  // reading, as a program finds its sounds.
  void StoreSound(const std::vector<std::int16_t>& samples) {
    const auto resource = sndw::WriteWave(sndw::Pcm16Sound(kRate, 2, samples));
    ASSERT_TRUE(resource.has_value());
    const FileSpec spec("R:\\SOUNDS.VLK");
    ASSERT_EQ(resCreateArchive(spec), 0);
    const ResArchive writing = resOpenArchive(spec, 0);
    ASSERT_NE(writing, 0);
    resSetCurrentArchive(writing);
    const ResRef added = resAdd(kSoundType, kSoundId, "tone");
    ASSERT_NE(added, 0u);
    ASSERT_EQ(resWrite(added, resource->data(), static_cast<std::uint32_t>(resource->size()), 0), 0);
    ASSERT_EQ(resCloseArchive(writing, 0, 0), 0);
    archive_ = resOpenArchive(spec, 1);
    ASSERT_NE(archive_, 0);
  }

  // A new wave object over the stored sound: streamed from the archive, or
  // from the resource's loaded data.
  AOBJ NewObject(bool streamed) {
    const ResRef ref = resFindById(kSoundType, kSoundId, archive_);
    EXPECT_NE(ref, 0u);
    if (streamed) return audioNewStreamed(ref, kHeadMs);
    const MemHandle data = resLoad(ref, 1);
    EXPECT_NE(data, 0);
    loaded_ = ref;
    return audioNewFromHandle(data);
  }

  void DisposeObject(AOBJ object) {
    EXPECT_EQ(audioClose(object), 0);
    EXPECT_EQ(audioDispose(object), 0);
    if (loaded_ != 0) {
      EXPECT_EQ(resRelease(std::exchange(loaded_, 0), 1), 0);
    }
  }

  // The mixer drives the device through the driver this test asks for.
  static void ExpectDriverOn(UINT device) {
    struct {
      WAVEOUTCAPSA caps;
      DWORD extra[3];
    } answer{};
    ASSERT_EQ(dadoRezGetDevCaps(device, &answer, sizeof answer), MMSYSERR_NOERROR);
    EXPECT_NE(answer.caps.dwSupport & kDadoRezCapsMixed, 0u);
    EXPECT_EQ((answer.caps.dwSupport & kDadoRezCapsDirectSound) != 0, GetParam().directSound);
  }

  // The clock moves on in 10 ms steps; after each the null device plays
  // what is due, its completions are delivered, the feeders take a turn,
  // and the main thread pumps its messages (running the calls posted to
  // it) and lets the engine's threads run.
  static void Run(std::uint32_t ms) {
    for (std::uint32_t done = 0; done < ms; done += 10) Step();
  }
  void RunUntilEnded(std::uint32_t limitMs) {
    for (std::uint32_t done = 0; done < limitMs && !notifications_.Ended(); done += 10) Step();
  }

  ResArchive archive_ = 0;
  ResRef loaded_ = 0;
  // Outlives every object, which a failed test leaves to audioTerm.
  Notifications notifications_;

 private:
  static void Step() {
    platform::test_hooks::AdvanceClock(10);
    platform::test_hooks::CatchUpNullAudio();
    platform::test_hooks::WaitForWaveCallbacks();
    drivers::test_hooks::RunOutputFeedersOnce();
    PumpMessages();
    osSleep(0);
  }
};

// Every frame of the sound reaches the null device unchanged, in order,
// followed by silence only; the callback hears the start and the end.
TEST_P(AudioSmokeTest, PlaysEveryFrameOnTheNullDevice) {
  StartAudio();
  constexpr std::uint32_t kFrames = kRate / 4;
  const std::vector<std::int16_t> tone = drivers::test_support::Tone(kFrames);  // no sample is 0
  StoreSound(tone);
  if (HasFatalFailure()) return;

  for (const bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "streamed" : "from the loaded resource");
    const AOBJ object = NewObject(streamed);
    ASSERT_NE(object, nullptr) << audioGetError();
    ASSERT_EQ(audioOpen(object, static_cast<std::int32_t>(NullDevice())), 0);
    ExpectDriverOn(NullDevice());
    platform::test_hooks::TakeNullAudio();
    notifications_.Clear();
    ASSERT_EQ(audioPlay(object, &Notifications::Listen, notifications_.user()), 0);
    RunUntilEnded(1000);
    Run(100);  // nothing follows the end

    EXPECT_EQ(notifications_.Heard(), kPlayedToTheEnd);
    EXPECT_EQ(audioGetPosition(object), audioGetLength(object));
    const std::vector<std::int16_t> played = platform::test_hooks::TakeNullAudio();
    const auto first = std::find_if(played.begin(), played.end(), [](std::int16_t s) { return s != 0; });
    const auto lead = static_cast<std::size_t>(first - played.begin());
    ASSERT_EQ(lead % 2, 0u) << "the sound starts inside a frame";
    ASSERT_GE(played.size(), lead + tone.size());
    const auto mismatch = std::mismatch(tone.begin(), tone.end(), played.begin() + static_cast<std::ptrdiff_t>(lead));
    EXPECT_EQ(mismatch.first, tone.end()) << "first wrong sample " << (mismatch.first - tone.begin());
    EXPECT_TRUE(std::all_of(played.begin() + static_cast<std::ptrdiff_t>(lead + tone.size()), played.end(),
                            [](std::int16_t s) { return s == 0; }))
        << "sound after the end";
    DisposeObject(object);
  }
}

// The desktop's device (SDL's, here its dummy driver) runs on real time:
// a short sound plays to its end, which the callback hears.
TEST_P(AudioSmokeTest, PlaysToTheEndOnTheDesktopDevice) {
  platform::test_hooks::UseRealClock();
  platform::test_hooks::UseDesktopWaveOutputs();
  StartAudio();
  ASSERT_GE(waveOutGetNumDevs(), 2u);  // the desktop's, then the null device
  StoreSound(drivers::test_support::Tone(kRate / 5));
  if (HasFatalFailure()) return;

  for (const bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "streamed" : "from the loaded resource");
    const AOBJ object = NewObject(streamed);
    ASSERT_NE(object, nullptr) << audioGetError();
    ASSERT_EQ(audioOpen(object, 0), 0);
    ExpectDriverOn(0);
    notifications_.Clear();
    ASSERT_EQ(audioPlay(object, &Notifications::Listen, notifications_.user()), 0);
    // Bounded: a device that never plays ends the wait after five seconds.
    for (int waited = 0; waited < 5000 && !notifications_.Ended(); waited += 10) {
      PumpMessages();
      osSleep(10);
    }
    EXPECT_EQ(notifications_.Heard(), kPlayedToTheEnd);
    DisposeObject(object);
  }
}

// A program that waits for the end of a sound in the engine's own waits,
// never pumping window messages (a sleep loop, or a wait on an event that
// the callback sets), hears the end all the same, also while another
// cooperative thread keeps busy: the notifications the device's threads
// leave for the main thread run inside those waits.
TEST_P(AudioSmokeTest, TheEndReachesAWaitThatNeverPumps) {
  platform::test_hooks::UseRealClock();
  StartAudio();
  StoreSound(drivers::test_support::Tone(kRate / 10));
  if (HasFatalFailure()) return;
  struct EndSetsEvent {
    static void Listen(AOBJ, const AudioNotification* notification, std::uintptr_t event) {
      if (notification->code == kAudioFinished) osSetEvent(reinterpret_cast<OsEvent*>(event));
    }
  };
  // Runs until told to stop, giving way at every turn but never waiting.
  struct Busy {
    bool stop = false;
    static void Run(void* self) {
      while (!static_cast<Busy*>(self)->stop) osSleep(0);
    }
  };
  const struct {
    const char* name;
    bool onEvent;
    bool busyThread;
  } cases[] = {
      {"sleeping", false, false},
      {"waiting on an event", true, false},
      {"sleeping beside a busy thread", false, true},
      {"waiting on an event beside a busy thread", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AOBJ object = NewObject(false);
    ASSERT_NE(object, nullptr) << audioGetError();
    ASSERT_EQ(audioOpen(object, static_cast<std::int32_t>(NullDevice())), 0);
    OsEvent* ended = osCreateEvent(0);
    ASSERT_NE(ended, nullptr);
    Busy busy;
    OsThread* busyThread = nullptr;
    if (c.busyThread) {
      busyThread = osCreateThread(&Busy::Run, &busy, 16384, 1);
      ASSERT_NE(busyThread, nullptr);
      osResumeThread(busyThread);
    }
    const std::uint32_t began = osGetTime();
    ASSERT_EQ(audioPlay(object, &EndSetsEvent::Listen, reinterpret_cast<std::uintptr_t>(ended)), 0);
    // Bounded: a notification that never comes ends the wait after five seconds.
    bool heard = false;
    if (c.onEvent) {
      heard = osWaitForObject(ended, 5000) == 0;
    } else {
      while (!heard && osGetTime() - began < 5000) {
        osSleep(10);
        heard = osWaitForObject(ended, 0) == 0;
      }
    }
    EXPECT_TRUE(heard);
    if (busyThread != nullptr) {
      busy.stop = true;
      osWaitForObject(busyThread, -1);
      osDeleteObject(busyThread);
    }
    osDeleteObject(ended);
    DisposeObject(object);
  }
}

// A program may exit while a sound plays from an open archive, without
// stopping anything: the devices, their drivers and the open files are then
// closed by the exit itself, which must not touch what has already gone.
TEST_P(AudioSmokeTest, ExitingWhileASoundPlaysEndsCleanly) {
  StartAudio();
  StoreSound(drivers::test_support::Tone(kRate / 4));
  if (HasFatalFailure()) return;
  const AOBJ object = NewObject(true);
  ASSERT_NE(object, nullptr) << audioGetError();
  ASSERT_EQ(audioOpen(object, static_cast<std::int32_t>(NullDevice())), 0);
  ASSERT_EQ(audioPlay(object, &Notifications::Listen, notifications_.user()), 0);
  Run(50);
  ASSERT_FALSE(notifications_.Ended());
  // The child runs this test afresh up to here, threads and all.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The test's folder goes first, as the exit leaves it behind; the open
  // files stay usable.
  const std::string folder = Host("");
  EXPECT_EXIT(
      {
        std::filesystem::remove_all(folder);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

INSTANTIATE_TEST_SUITE_P(Drivers, AudioSmokeTest,
                         ::testing::Values(Driver{"WaveOut", false}, Driver{"DirectSound", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlak::audio
