/*
 * Tests how audioSetActive moves every listed object between the foreground and the background,
 * using AudioTest's recording objects, which write each device step to a call log. SetUp starts
 * the manager. MakeOneOfEach then builds four objects in distinct states, so an expected log can
 * be read object by object. The list runs newest first, so paused_ always shows up first and
 * closed_ last. The tests cover the order of closing and reopening, calls made while inactive, a
 * reopen failure that sends every object back, a lock timeout that leaves one object running, and
 * a nested call being ignored.
 */
#include "audio/audio_test_support.h"

namespace vorlak::audio::test_support {
namespace {

class Activation : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    // If the base SetUp failed fatally, starting the manager would run against a broken fixture.
    if (HasFatalFailure()) return;
    Start();
  }

  // Objects closed, open and idle, playing and paused; log cleared.
  void MakeOneOfEach() {
    // The creation order fixes the log order, because each new object goes to the head of the
    // list.
    closed_ = Make();
    idle_ = MakeOpen();
    playing_ = MakeOpen();
    // This logs Start(running). The log is cleared below so that each test sees only its own
    // steps.
    ASSERT_EQ(audioPlay(playing_, nullptr, 0), 0);
    paused_ = MakeOpen();
    // The flag is set straight on the record, so no device step is logged for it.
    paused_->paused = true;
    log_.clear();
  }

  TestObject closed_;
  TestObject idle_;
  TestObject playing_;
  TestObject paused_;
};

TEST_F(Activation, TheBackgroundClosesDevicesAndTheForegroundResumesWhereTheyWere) {
  MakeOneOfEach();
  // Each object is locked and deactivated in list order. Open objects log CloseDevice, running
  // ones (playing or paused) log StopDevice first, and the closed one logs nothing. The manager
  // frees idle mixer devices last.
  ASSERT_EQ(audioSetActive(0), 0);
  // Newest first: paused, playing, idle, closed.
  EXPECT_EQ(TakeLog(), (CallLog{"StopDevice", "CloseDevice", "StopDevice", "CloseDevice", "CloseDevice",
                                "FreeIdleMixerDevices"}));
  for (const TestObject& object : {closed_, idle_, playing_, paused_}) EXPECT_FALSE(object->active);
  // The objects keep their state through the background.
  EXPECT_TRUE(playing_->playing && playing_->open);
  EXPECT_TRUE(paused_->paused);
  // audioOpen checks activity before it checks whether the object is open, so the closed object
  // gets kAudioErrInactive.
  EXPECT_EQ(audioOpen(closed_, 0), kAudioErrInactive);
  // The channel call returns null while the object is inactive and records kAudioErrInactive,
  // which the next line reads back.
  EXPECT_EQ(audioGetChannel(idle_), nullptr);
  EXPECT_EQ(audioGetError(), kAudioErrInactive);
  EXPECT_EQ(TakeLog(), CallLog{});

  // Going to the background twice does nothing more.
  ASSERT_EQ(audioSetActive(0), 0);
  EXPECT_EQ(TakeLog(), CallLog{});

  ASSERT_EQ(audioSetActive(1), 0);
  const CallLog reopen = {"OpenDevice(0)", "ApplyRate(10000)", "ApplyGain(10000)"};
  CallLog expected;
  // Each open object reopens on device 0 and reapplies rate and gain. Paused restarts as
  // Start(paused) and playing as Start(running). The empty entry is the idle object, which reopens
  // without starting. The closed object is not touched.
  for (const char* start : {"Start(paused)", "Start(running)", ""}) {
    expected.insert(expected.end(), reopen.begin(), reopen.end());
    if (*start != '\0') expected.push_back(start);
  }
  EXPECT_EQ(TakeLog(), expected);
  // The closed object becomes active too, even though nothing was reopened for it.
  for (const TestObject& object : {closed_, idle_, playing_, paused_}) EXPECT_TRUE(object->active);
}

TEST_F(Activation, StoppingAndClosingInTheBackgroundLeaveTheClosedDevicesAlone) {
  MakeOneOfEach();
  ASSERT_EQ(audioSetActive(0), 0);
  log_.clear();
  std::vector<Heard> heard;
  // The callback is set on the record directly, so the stop notification lands in heard.
  playing_->callback = Listen;
  playing_->userData = reinterpret_cast<std::uintptr_t>(&heard);
  // Stopping while inactive still tells the listener, but it reaches no device because the device
  // is already closed.
  ASSERT_EQ(audioStop(playing_), 0);
  // Close succeeds once the stop has left the object idle; audioClose does not check whether the
  // object is active.
  ASSERT_EQ(audioClose(playing_), 0);
  ASSERT_EQ(audioClose(idle_), 0);
  EXPECT_EQ(TakeLog(), CallLog{});
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].code, kAudioStopped);

  // Only the paused object is still open, and only it comes back.
  ASSERT_EQ(audioSetActive(1), 0);
  EXPECT_EQ(TakeLog(), (CallLog{"OpenDevice(0)", "ApplyRate(10000)", "ApplyGain(10000)", "Start(paused)"}));
}

TEST_F(Activation, ObjectsMadeInTheBackgroundWaitForTheForeground) {
  ASSERT_EQ(audioSetActive(0), 0);
  // An object made while the manager is inactive starts inactive and refuses to open until the
  // next activation.
  TestObject object = Make();
  EXPECT_EQ(audioOpen(object, 0), kAudioErrInactive);
  ASSERT_EQ(audioSetActive(1), 0);
  EXPECT_EQ(audioOpen(object, 0), 0);
}

TEST_F(Activation, AnObjectThatCannotComeBackSendsEveryObjectToTheBackground) {
  MakeOneOfEach();
  ASSERT_EQ(audioSetActive(0), 0);
  // Objects are reactivated newest first, so paused and playing come back before idle fails at its
  // gain step.
  idle_->failures["ApplyGain"] = kAudioErrGain;
  log_.clear();

  // audioSetActive returns the failing object's own code.
  EXPECT_EQ(audioSetActive(1), kAudioErrGain);
  // paused and playing came back, idle failed and closed again, closed was
  // never reached; then everything that came back went away again.
  EXPECT_EQ(TakeLog(), (CallLog{"OpenDevice(0)", "ApplyRate(10000)", "ApplyGain(10000)", "Start(paused)",
                                "OpenDevice(0)", "ApplyRate(10000)", "ApplyGain(10000)", "Start(running)",
                                "OpenDevice(0)", "ApplyRate(10000)", "ApplyGain(10000)", "CloseDevice",
                                "StopDevice", "CloseDevice", "StopDevice", "CloseDevice", "FreeIdleMixerDevices"}));
  // Every object is inactive again, including the two that had already come back.
  for (const TestObject& object : {closed_, idle_, playing_, paused_}) EXPECT_FALSE(object->active);

  idle_->failures.clear();
  // The manager stayed inactive after the failure, so this call runs a full pass again.
  EXPECT_EQ(audioSetActive(1), 0);
  EXPECT_TRUE(idle_->active);
}

TEST_F(Activation, AnObjectHeldTooLongKeepsPlayingAndTheRestGo) {
  MakeOneOfEach();
  playing_->lockResult = kThreadErrTimedOut;
  ASSERT_EQ(audioSetActive(0), 0);
  // DeactivateAll waited kDeactivateWaitMs for this lock.
  EXPECT_EQ(playing_->lastLockTimeout, 3000);
  // On a timeout the object is skipped: it stays active, and the log shows no StopDevice or
  // CloseDevice for it.
  EXPECT_TRUE(playing_->active);
  EXPECT_FALSE(paused_->active);
  EXPECT_FALSE(idle_->active);
  EXPECT_EQ(TakeLog(), (CallLog{"StopDevice", "CloseDevice", "CloseDevice", "FreeIdleMixerDevices"}));
  // Cleared so that later locks on the object succeed.
  playing_->lockResult = 0;
}

TEST_F(Activation, ACallFromInsideAPassIsIgnored) {
  TestObject object = MakeOpen();
  ASSERT_EQ(audioPlay(object, nullptr, 0), 0);
  // The nested call returns 0 at once because reentryCount is non-zero during the pass.
  object->duringStopDevice = [] { EXPECT_EQ(audioSetActive(1), 0); };
  log_.clear();
  ASSERT_EQ(audioSetActive(0), 0);
  EXPECT_FALSE(object->active);
  EXPECT_EQ(TakeLog(), (CallLog{"StopDevice", "CloseDevice", "FreeIdleMixerDevices"}));
}

}  // namespace
}  // namespace vorlak::audio::test_support
