// A running audio manager over the configuration test world, with a
// recording audio object standing in for the wave and MIDI objects and
// recording sound devices in place of the mixer and the MIDI map.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio.h"
#include "audio/audio_object.h"
#include "audio/audio_state.h"
#include "audio/sound_devices.h"
#include "config/engine_settings_test_support.h"
#include "platform/testing/audio.h"

namespace vorlak::audio::test_support {

// What the test doubles were asked, in order, as "Name(arguments)".
using CallLog = std::vector<std::string>;

// Test double for an audio object. Each overridden operation appends its call text to the shared
// log and returns 0 unless `failures` names it. Lock and Unlock are not logged; they only count
// holds.
class RecordingAudioObject final : public AudioRecord {
 public:
  // The log is held by reference, so it must outlive the object.
  RecordingAudioObject(Kind kind, std::uint32_t length, CallLog& log) : AudioRecord(kind), log_(log) {
    lengthMs = length;
  }

  // Operations named here return their error instead of 0.
  std::map<std::string, AudioErr> failures;
  // Lock returns this value. When it is nonzero, Lock fails without counting a hold.
  AudioErr lockResult = 0;
  std::uint32_t positionMs = 0;
  // Each successful Lock adds one and each Unlock takes one away, so balanced calls leave 0 and an
  // Unlock without a Lock leaves it negative.
  std::int32_t locksHeld = 0;
  // Run inside StopDevice, to call the manager back from inside a pass.
  void (*duringStopDevice)() = nullptr;

  void Dispose() override { Record("Dispose"); }
  // The failure is keyed by the bare name "OpenDevice", so a test can make the open fail whatever
  // the device number.
  AudioErr OpenDevice() override { return Record("OpenDevice(" + std::to_string(device) + ")", "OpenDevice"); }
  // Values are logged as uppercase hex with no prefix; for example, 0x18000 logs
  // "ApplyRate(18000)".
  AudioErr ApplyRate(AudioFixed value) override { return Record("ApplyRate(" + Hex(value) + ")", "ApplyRate"); }
  AudioErr ApplyGain(AudioFixed value) override { return Record("ApplyGain(" + Hex(value) + ")", "ApplyGain"); }
  AudioErr Start(bool startPaused) override {
    return Record(std::string("Start(") + (startPaused ? "paused" : "running") + ")", "Start");
  }
  // StopDevice logs before it runs the hook, so the log shows StopDevice ahead of anything the
  // hook's call records.
  void StopDevice() override {
    Record("StopDevice");
    if (duringStopDevice != nullptr) duringStopDevice();
  }
  void CloseDevice() override { Record("CloseDevice"); }
  // The object serves as its own channel.
  AudioChannel GetChannel() override { return this; }
  std::uint32_t GetPosition() override { return positionMs; }
  // The rate is fixed at 22050 for every kind and length.
  std::uint32_t GetSampleRate() override { return 22050; }
  AudioErr Pause() override { return Record("Pause"); }
  void BreakLoop() override { Record("BreakLoop"); }
  void ResetLoopState() override { Record("ResetLoopState"); }
  AudioErr Resume() override { return Record("Resume"); }
  AudioErr Seek(std::uint32_t ms) override { return Record("Seek(" + std::to_string(ms) + ")", "Seek"); }
  AudioErr Lock(std::int32_t timeoutMs) override {
    lastLockTimeout = timeoutMs;
    if (lockResult == 0) ++locksHeld;
    return lockResult;
  }
  void Unlock() override { --locksHeld; }
  AudioErr SeekToCue(const char*, std::uint16_t) override { return Record("SeekToCue"); }
  AudioErr SetLoop(std::uint16_t count, std::uint32_t start, std::uint32_t end) override {
    return Record("SetLoop(" + std::to_string(count) + "," + std::to_string(start) + "," + std::to_string(end) + ")",
                  "SetLoop");
  }

  // Holds the timeout passed to the most recent Lock, whether that lock succeeded or not.
  std::int32_t lastLockTimeout = 0;

 private:
  static std::string Hex(AudioFixed value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
  }
  // The full call text is logged, but the failure lookup uses `name` when one is given and the
  // call text otherwise. For example, Seek(250) logs "Seek(250)" and looks up "Seek", while Pause
  // logs and looks up "Pause".
  AudioErr Record(const std::string& call, const std::string& name = "") {
    log_.push_back(call);
    const auto failure = failures.find(name.empty() ? call : name);
    return failure != failures.end() ? failure->second : 0;
  }

  CallLog& log_;
};

// A listed recording object: its record, for the test to look at, and its
// handle, for the calls.
struct TestObject {
  RecordingAudioObject* record = nullptr;
  AOBJ handle = nullptr;
  RecordingAudioObject* operator->() const { return record; }
  RecordingAudioObject& operator*() const { return *record; }
  // The conversion lets a TestObject be passed straight to the manager's functions that take an
  // AOBJ.
  operator AOBJ() const { return handle; }
};

// Logs every call. StartMixer and StartMidiMap return whatever result the test has set.
class RecordingSoundDevices final : public SoundDevices {
 public:
  explicit RecordingSoundDevices(CallLog& log) : log_(log) {}

  std::uint16_t mixerResult = 0;
  std::uint16_t midiMapResult = 0;

  std::uint16_t StartMixer() override { return Record("StartMixer", mixerResult); }
  void StopMixer() override { Record("StopMixer"); }
  void FreeIdleMixerDevices() override { Record("FreeIdleMixerDevices"); }
  std::uint16_t StartMidiMap() override { return Record("StartMidiMap", midiMapResult); }
  void StopMidiMap() override { Record("StopMidiMap"); }
  // Always hands out the address of cachedMap_, so CloseMidiMap can tell whether it was given that
  // map back; any other pointer logs "CloseMidiMap(unknown)".
  void* OpenCachedMidiMap(std::uint16_t device) override {
    Record("OpenCachedMidiMap(" + std::to_string(device) + ")");
    return &cachedMap_;
  }
  void CloseMidiMap(void* map) override { Record(map == &cachedMap_ ? "CloseMidiMap" : "CloseMidiMap(unknown)"); }

 private:
  std::uint16_t Record(const std::string& call, std::uint16_t result = 0) {
    log_.push_back(call);
    return result;
  }

  CallLog& log_;
  int cachedMap_ = 0;
};

class AudioTest : public vorlak::config::test_support::EngineSettingsTest {
 protected:
  // If the base setup failed fatally, the wave-output and sound-device hooks are never installed.
  // Otherwise the test sees two wave outputs and the recording devices.
  void SetUp() override {
    EngineSettingsTest::SetUp();
    if (HasFatalFailure()) return;
    platform::test_hooks::UseWaveOutputs({"Speakers", "Headphones"});
    UseSoundDevices(&devices_);
  }

  // The manager is shut down while the recording devices are still installed, and the hooks are
  // removed only after that.
  void TearDown() override {
    audioTerm();
    UseSoundDevices(nullptr);
    platform::test_hooks::UseDesktopWaveOutputs();
    EngineSettingsTest::TearDown();
  }

  // Starts the manager and clears the log.
  void Start() {
    // ASSERT leaves only this helper, not the test that called it, so callers that go on must
    // check HasFatalFailure.
    ASSERT_EQ(audioInit(), 0);
    log_.clear();
  }

  // A listed object.
  TestObject Make(AudioRecord::Kind kind = AudioRecord::Kind::kWave, std::uint32_t lengthMs = 1000) {
    // The test keeps the raw pointer to inspect the record; calls go through the handle that
    // AdoptObject returns.
    auto* object = new RecordingAudioObject(kind, lengthMs, log_);
    const AOBJ handle = AdoptObject(object);
    EXPECT_NE(handle, nullptr);
    return {object, handle};
  }

  // Opens an object and clears the log.
  TestObject MakeOpen(AudioRecord::Kind kind = AudioRecord::Kind::kWave) {
    TestObject object = Make(kind);
    // The log is cleared after opening, so the test sees only the calls that follow.
    EXPECT_EQ(audioOpen(object, kAudioDefaultDevice), 0);
    log_.clear();
    return object;
  }

  // Returns the calls logged so far and leaves the log empty.
  CallLog TakeLog() { return std::exchange(log_, {}); }

  CallLog log_;
  // devices_ is constructed from log_, so log_ must stay declared before it; members are
  // initialised in declaration order.
  RecordingSoundDevices devices_{log_};
};

// Collects the notifications a callback receives; userData is the list.
struct Heard {
  AOBJ object;
  std::uint16_t code;
  std::uint16_t value;
};
// Matches the notification callback signature. userData must be the address of a
// std::vector<Heard>.
inline void Listen(AOBJ object, const AudioNotification* notification, std::uintptr_t userData) {
  reinterpret_cast<std::vector<Heard>*>(userData)->push_back({object, notification->code, notification->value});
}

}  // namespace vorlak::audio::test_support
