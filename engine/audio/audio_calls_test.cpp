/*
 * Tests every call on an AOBJ handle against recording objects. Each test checks the returned
 * code, the recorded last error and the call log of device steps the objects wrote. SetUp writes a
 * setting that picks wave device 1 before starting the manager. Further tests cover state checks
 * that must refuse before any step runs, bad and reused handles, lock failures, failing open and
 * start steps, loop-point checks, gain storage, notifications held back by the callback lock, and
 * an object disposed from its own callback.
 */
#include <functional>
#include <tuple>

#include "audio/audio_test_support.h"

namespace vorlak::audio::test_support {
namespace {

using Kind = AudioRecord::Kind;

class AudioCalls : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    if (HasFatalFailure()) return;
    // Written before Start, so the manager's choice of default wave device sees it.
    WriteSettings("[Audio]\r\nDefaultWaveDevice=1\r\n");
    Start();
  }
};

TEST_F(AudioCalls, AnObjectOpensPlaysStopsClosesAndGoes) {
  TestObject object = Make();
  std::vector<Heard> heard;

  ASSERT_EQ(audioOpen(object, kAudioDefaultDevice), 0);
  // Listen records each notification in the vector whose address is passed as userData.
  ASSERT_EQ(audioPlay(object, Listen, reinterpret_cast<std::uintptr_t>(&heard)), 0);
  ASSERT_EQ(audioStop(object), 0);
  // Stopping what is not playing does nothing and tells nobody.
  ASSERT_EQ(audioStop(object), 0);
  ASSERT_EQ(audioClose(object), 0);
  ASSERT_EQ(audioDispose(object), 0);

  // OpenDevice(1) comes from the setting, and the second stop adds nothing to the log.
  EXPECT_EQ(TakeLog(), (CallLog{"OpenDevice(1)", "ApplyRate(10000)", "ApplyGain(10000)", "Start(running)",
                                "StopDevice", "CloseDevice", "Dispose"}));
  // Only a start and a stop are heard; the second stop sent nothing.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].code, kAudioStarted);
  EXPECT_EQ(heard[1].code, kAudioStopped);
  EXPECT_EQ(heard[0].object, object);
  // The handle is gone with the object.
  EXPECT_EQ(audioDispose(object), kAudioErrBadObject);
}

TEST_F(AudioCalls, TheDefaultDeviceDependsOnTheKindOfObject) {
  TestObject wave = Make(Kind::kWave);
  TestObject midi = Make(Kind::kMidi);
  ASSERT_EQ(audioOpen(wave, kAudioDefaultDevice), 0);
  ASSERT_EQ(audioOpen(midi, kAudioDefaultDevice), 0);
  EXPECT_EQ(wave->device, 1);  // the setting picks the second of the layer's outputs
  EXPECT_EQ(midi->device, 0);  // the only MIDI device
  TestObject other = Make();
  // An explicit device number is used as given.
  ASSERT_EQ(audioOpen(other, 2), 0);
  EXPECT_EQ(other->device, 2);
}

// A call refused for the object's state changes nothing and reaches no operation.
TEST_F(AudioCalls, StateChecksRefuseBeforeAnythingIsCalled) {
  // Each case sets flags straight on the record, makes one call and expects one refusal code.
  struct Case {
    const char* name;
    std::function<void(RecordingAudioObject&)> arrange;
    std::function<AudioErr(AOBJ)> call;
    AudioErr expected;
  };
  const auto inactive = [](RecordingAudioObject& o) { o.active = false; };
  const auto open = [](RecordingAudioObject& o) { o.open = true; };
  const auto playing = [](RecordingAudioObject& o) { o.open = o.playing = true; };
  const auto paused = [](RecordingAudioObject& o) { o.open = o.paused = true; };
  const auto idle = [](RecordingAudioObject&) {};
  const auto openIt = [](AOBJ o) { return audioOpen(o, 0); };
  const auto playIt = [](AOBJ o) { return audioPlay(o, nullptr, 0); };
  // Turns a null channel into the recorded error so it can be compared as an AudioErr; a channel
  // gives 0.
  const auto channelOf = [](AOBJ o) { return audioGetChannel(o) == nullptr ? audioGetError() : AudioErr{0}; };
  const Case cases[] = {
      {"open while inactive", inactive, openIt, kAudioErrInactive},
      {"open twice", open, openIt, kAudioErrOpen},
      {"play while inactive", [](RecordingAudioObject& o) { o.open = true, o.active = false; }, playIt,
       kAudioErrInactive},
      {"play unopened", idle, playIt, kAudioErrNotOpen},
      {"play while playing", playing, playIt, kAudioErrPlaying},
      {"play while paused", paused, playIt, kAudioErrPaused},
      {"stop unopened", idle, audioStop, kAudioErrNotOpen},
      {"close unopened", idle, audioClose, kAudioErrNotOpen},
      {"close while playing", playing, audioClose, kAudioErrPlaying},
      {"close while paused", paused, audioClose, kAudioErrPaused},
      {"seek while playing", playing, [](AOBJ o) { return audioSeek(o, 0); }, kAudioErrPlaying},
      {"seek while paused", paused, [](AOBJ o) { return audioSeek(o, 0); }, kAudioErrPaused},
      {"loop while playing", playing, [](AOBJ o) { return audioSetLoop(o, 1, 0, kAudioToTheEnd); },
       kAudioErrPlaying},
      {"channel while inactive", [](RecordingAudioObject& o) { o.open = true, o.active = false; }, channelOf,
       kAudioErrInactive},
      {"channel unopened", idle, channelOf, kAudioErrNotOpen},
      {"dispose while open", open, audioDispose, kAudioErrOpen},
  };
  // Each refusal must also leave no log entry, no lock held and the four flags as they were.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestObject object = Make();
    c.arrange(*object);
    const auto flags = [object] { return std::tuple(object->active, object->open, object->playing, object->paused); };
    const auto before = flags();
    EXPECT_EQ(c.call(object), c.expected);
    EXPECT_EQ(audioGetError(), c.expected);
    EXPECT_EQ(TakeLog(), CallLog{});
    // Shows that ObjectCall gave the lock back on the refusal path.
    EXPECT_EQ(object->locksHeld, 0);
    EXPECT_EQ(flags(), before);
    // Leaves the case's object closed and idle.
    object->open = object->playing = object->paused = false;
  }
}

TEST_F(AudioCalls, BadHandlesAreRefusedByEveryCall) {
  TestObject gone = Make();
  ASSERT_EQ(audioDispose(gone), 0);
  // A zeroed block that was never listed; readable memory is still refused.
  int notAnObject[64] = {};
  for (AOBJ bad : {static_cast<AOBJ>(nullptr), static_cast<AOBJ>(gone), reinterpret_cast<AOBJ>(notAnObject)}) {
    EXPECT_EQ(audioOpen(bad, 0), kAudioErrBadObject);
    EXPECT_EQ(audioPlay(bad, nullptr, 0), kAudioErrBadObject);
    EXPECT_EQ(audioStop(bad), kAudioErrBadObject);
    EXPECT_EQ(audioClose(bad), kAudioErrBadObject);
    EXPECT_EQ(audioSeek(bad, 0), kAudioErrBadObject);
    EXPECT_EQ(audioSetLoop(bad, 0, 0, 0), kAudioErrBadObject);
    EXPECT_EQ(audioSetGain(bad, kAudioUnity), kAudioErrBadObject);
    EXPECT_EQ(audioDispose(bad), kAudioErrBadObject);
    EXPECT_EQ(audioGetChannel(bad), nullptr);
    EXPECT_EQ(audioGetLength(bad), -1);
    EXPECT_EQ(audioGetPosition(bad), -1);
    // Calls that return null or -1 also record kAudioErrBadObject.
    EXPECT_EQ(audioGetError(), kAudioErrBadObject);
  }
}

// A handle is the object's key in the manager's table, not its address
// (objects come from the memory manager, which hands a freed block out
// again): a disposed object's handle stays refused after a new object took
// its slot or its memory, and calls made with it leave the new one alone.
TEST_F(AudioCalls, ADisposedObjectsHandleStaysRefusedAfterANewOneTookItsPlace) {
  TestObject gone = Make();
  ASSERT_EQ(audioDispose(gone), 0);
  TestObject fresh = Make();
  // The new object gets a handle of its own, even if it took the old one's slot or memory.
  EXPECT_NE(fresh.handle, gone.handle);
  EXPECT_EQ(audioOpen(gone, 0), kAudioErrBadObject);
  EXPECT_EQ(audioDispose(gone), kAudioErrBadObject);
  EXPECT_EQ(TakeLog(), CallLog{"Dispose"}) << "only the first dispose reached an object";
  EXPECT_FALSE(fresh->open);
  // 1000 is the new object's own length, so the refused calls did not reach it.
  EXPECT_EQ(audioGetLength(fresh), 1000);
  EXPECT_EQ(FindObject(fresh), fresh.record);
}

TEST_F(AudioCalls, AFailedLockEndsTheCallWithItsCode) {
  TestObject object = MakeOpen();
  // Makes the object's Lock return this code.
  object->lockResult = kThreadErrTimedOut;
  EXPECT_EQ(audioPlay(object, nullptr, 0), kThreadErrTimedOut);
  // The getter fails too and returns -1.
  EXPECT_EQ(audioGetLength(object), -1);
  EXPECT_EQ(audioGetError(), kThreadErrTimedOut);
  EXPECT_EQ(TakeLog(), CallLog{});
  EXPECT_FALSE(object->playing);
  // Cleared so that later locks on the object succeed.
  object->lockResult = 0;
}

TEST_F(AudioCalls, AFailingStepOfOpenClosesTheDeviceAgain) {
  // Whichever step of opening fails, the device is closed again and the object stays closed. It
  // can therefore be disposed, which refuses open objects.
  for (const char* failing : {"OpenDevice", "ApplyRate", "ApplyGain"}) {
    SCOPED_TRACE(failing);
    TestObject object = Make();
    object->failures[failing] = kAudioErrDevice;
    EXPECT_EQ(audioOpen(object, 0), kAudioErrDevice);
    EXPECT_FALSE(object->open);
    EXPECT_EQ(TakeLog().back(), "CloseDevice");
    EXPECT_EQ(audioDispose(object), 0);
  }
}

TEST_F(AudioCalls, AFailedStartLeavesTheObjectIdleAndUntold) {
  TestObject object = MakeOpen();
  object->failures["Start"] = kAudioErrDevice;
  std::vector<Heard> heard;
  EXPECT_EQ(audioPlay(object, Listen, reinterpret_cast<std::uintptr_t>(&heard)), kAudioErrDevice);
  EXPECT_FALSE(object->playing);
  // No Started notification is sent when the start step fails.
  EXPECT_TRUE(heard.empty());
}

TEST_F(AudioCalls, SeekingToTheStartBeginsTheLoopPassesAfresh) {
  TestObject object = Make();
  EXPECT_EQ(audioSeek(object, 500), 0);
  EXPECT_EQ(audioSeek(object, 0), 0);
  object->failures["Seek"] = kAudioErrPastEnd;
  EXPECT_EQ(audioSeek(object, 0), kAudioErrPastEnd);
  // Only the successful seek to 0 is followed by ResetLoopState; the seek to 500 and the failed
  // seek to 0 are not.
  EXPECT_EQ(TakeLog(), (CallLog{"Seek(500)", "Seek(0)", "ResetLoopState", "Seek(0)"}));
}

TEST_F(AudioCalls, LoopPointsAreCheckedAgainstThePositionAndTheLength) {
  struct Case {
    std::uint32_t position;
    std::uint16_t count;
    std::uint32_t start;
    std::uint32_t end;
    AudioErr expected;
    const char* call;  // what reaches the object, "" for nothing
  };
  // With a length of 1000: a loop may be set only at position 0, both points must lie within the
  // length, and a non-zero count needs start < end. kAudioLoopForever is logged as 65535.
  const Case cases[] = {
      {0, kAudioLoopForever, 0, kAudioToTheEnd, 0, "SetLoop(65535,0,1000)"},  // the end is the length
      {0, 3, 200, 1000, 0, "SetLoop(3,200,1000)"},
      {0, 0, 0, 0, 0, "SetLoop(0,0,0)"},  // playing once needs no loop body
      {10, 3, 0, kAudioToTheEnd, kAudioErrBadLoop, ""},
      {0, 3, 1001, kAudioToTheEnd, kAudioErrBadLoop, ""},
      {0, 3, 0, 1001, kAudioErrBadLoop, ""},
      {0, 3, 500, 500, kAudioErrBadLoop, ""},  // no body to repeat
      {0, 3, 600, 500, kAudioErrBadLoop, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " " << c.start << "-" << c.end << " at " << c.position);
    TestObject object = Make(Kind::kWave, 1000);
    object->positionMs = c.position;
    EXPECT_EQ(audioSetLoop(object, c.count, c.start, c.end), c.expected);
    // Every accepted loop is followed by a loop-state reset.
    const CallLog expected = *c.call == '\0' ? CallLog{} : CallLog{c.call, "ResetLoopState"};
    EXPECT_EQ(TakeLog(), expected);
  }
}

TEST_F(AudioCalls, GainReachesTheDeviceOnlyWhileActiveAndOpen) {
  TestObject object = Make();
  // A closed object only stores the gain.
  ASSERT_EQ(audioSetGain(object, 0x8000), 0);
  EXPECT_EQ(object->gain, 0x8000);
  EXPECT_EQ(TakeLog(), CallLog{});

  ASSERT_EQ(audioOpen(object, 0), 0);
  // The third step of opening; the log prints the gain in hex digits, so 0x8000 shows as 8000.
  EXPECT_EQ(TakeLog()[2], "ApplyGain(8000)");  // the stored gain goes to the device when it opens
  ASSERT_EQ(audioSetGain(object, 0x4000), 0);
  object->failures["ApplyGain"] = kAudioErrGain;
  EXPECT_EQ(audioSetGain(object, 0x2000), kAudioErrGain);
  // A gain that the device rejected is not stored; the earlier 0x4000 stays.
  EXPECT_EQ(object->gain, 0x4000);
  EXPECT_EQ(TakeLog(), (CallLog{"ApplyGain(4000)", "ApplyGain(2000)"}));
}

TEST_F(AudioCalls, LengthPositionAndChannelOfAnOpenObject) {
  TestObject object = MakeOpen();
  object->positionMs = 250;
  EXPECT_EQ(audioGetLength(object), 1000);
  EXPECT_EQ(audioGetPosition(object), 250);
  // A test object's channel is its own record.
  EXPECT_EQ(audioGetChannel(object), static_cast<AudioChannel>(object.record));
  EXPECT_EQ(audioGetError(), 0);
}

// Notifications sent while the callback lock is held wait for it; a stop
// drops those still waiting.
TEST_F(AudioCalls, NotificationsWaitForTheCallbackLockAndAStopDropsThem) {
  TestObject object = MakeOpen();
  std::vector<Heard> heard;
  ASSERT_EQ(audioPlay(object, Listen, reinterpret_cast<std::uintptr_t>(&heard)), 0);
  ASSERT_EQ(heard.size(), 1u);
  {
    // While the callback lock is held, notifications queue and are delivered in order when the
    // block ends.
    CallbackLockHold hold(*object);
    object->Notify(kAudioCue, 4, "name");
    object->Notify(kAudioFinished);
    EXPECT_EQ(heard.size(), 1u);
  }
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[1].code, kAudioCue);
  EXPECT_EQ(heard[1].value, 4);
  EXPECT_EQ(heard[2].code, kAudioFinished);

  heard.clear();
  {
    CallbackLockHold hold(*object);
    object->Notify(kAudioFinished);
    // The stop drops the queued Finished, so only Stopped is heard.
    EXPECT_EQ(audioStop(object), 0);
  }
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].code, kAudioStopped);
}

void DisposeWhenFinished(AOBJ object, const AudioNotification* notification, std::uintptr_t disposed) {
  if (notification->code != kAudioFinished) return;
  // The flag is cleared on the record so that audioClose's running check passes.
  static_cast<RecordingAudioObject*>(FindObject(object))->playing = false;
  EXPECT_EQ(audioClose(object), 0);
  *reinterpret_cast<AudioErr*>(disposed) = audioDispose(object);
}

// The callback lock that delivers the notification is still in use once the
// callback returns; disposing the object from inside must not free it.
TEST_F(AudioCalls, ACallbackMayDisposeItsObject) {
  TestObject object = MakeOpen();
  // Any value other than 0, so the check after the block shows that the dispose ran and succeeded.
  AudioErr disposed = 0xFFFF;
  ASSERT_EQ(audioPlay(object, DisposeWhenFinished, reinterpret_cast<std::uintptr_t>(&disposed)), 0);
  {
    CallbackLockHold hold(*object);
    object->Notify(kAudioFinished);
    // Sent while Finished is still queued; it is never heard, because its object is gone.
    object->Notify(kAudioCue, 1, "x");  // dropped with the object
  }
  EXPECT_EQ(disposed, 0);
  EXPECT_EQ(State().objects, nullptr);
  // The disposed handle is refused.
  EXPECT_EQ(audioGetLength(object), -1);
}

TEST_F(AudioCalls, NewObjectsGoToTheHeadOfTheList) {
  TestObject first = Make();
  TestObject second = Make();
  // The newest object heads the list, and disposing the head relinks the rest.
  EXPECT_EQ(State().objects, second.record);
  EXPECT_EQ(second->next, first.record);
  ASSERT_EQ(audioDispose(second), 0);
  EXPECT_EQ(State().objects, first.record);
  EXPECT_EQ(first->previous, nullptr);
}

}  // namespace
}  // namespace vorlak::audio::test_support
