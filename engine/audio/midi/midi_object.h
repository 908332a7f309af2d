// A MIDI audio object: a MIDI container held in memory, played by the
// sequencer through a MIDI map. One-shot engine timers pace it: each
// timer's callback only posts the object's timer call on its callback lock,
// which advances the music by the wait the timer stood for and starts the
// next timer. Each timer is due at its event's place on the tune's own time
// line (when play started plus the music time since, at the rate), not a
// wait after the last timer was handled: a timer that fires late delays its
// own event only, and events already due by then go at once. Positions,
// lengths and loop points are milliseconds of music time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/audio_object.h"
#include "audio/container/midi_container.h"
#include "audio/midi/midi_map.h"
#include "audio/midi/midi_sequencer.h"
#include "timer/timer.h"

namespace vorlak::audio::midi {

class MidiAudioObject final : public AudioRecord, private SequencerSink {
 public:
  // The container held whole in handle, which stays locked for the
  // object's life. Null with the reason in *error.
  static MidiAudioObject* FromHandle(MemHandle handle, AudioErr* error);

  void Dispose() override;
  AudioErr OpenDevice() override;
  AudioErr ApplyRate(AudioFixed rate) override;
  AudioErr ApplyGain(AudioFixed gain) override;
  AudioErr Start(bool paused) override;
  void StopDevice() override;
  void CloseDevice() override;
  AudioChannel GetChannel() override { return map_; }
  std::uint32_t GetPosition() override;
  std::uint32_t GetSampleRate() override { return sequencer_->TickRate(); }
  AudioErr Pause() override;
  void BreakLoop() override;
  void ResetLoopState() override;
  AudioErr Resume() override;
  AudioErr Seek(std::uint32_t ms) override;
  AudioErr SeekToCue(const char* name, std::uint16_t length) override;
  AudioErr SetLoop(std::uint16_t count, std::uint32_t startMs, std::uint32_t endMs) override;
  AudioErr Play(AudioCallback callback, std::uintptr_t userData) override;

  // For tests.
  const Sequencer& sequencer() const { return *sequencer_; }
  AudioErr lastDeviceError() const { return lastError_; }

 private:
  MidiAudioObject();

  // SequencerSink
  void ShortMessage(DWORD message) override;
  void LongMessage(const std::uint8_t* bytes, std::uint32_t length) override;
  void CuePoint(const char* text, std::uint16_t length) override;

  AudioErr CachePatches(UINT flags);
  // Starts the timer for the next event, on a new time line from now or
  // continuing the one running; ends play when none is left.
  AudioErr StartTimer(bool continuing);
  // Where the time line stands after `music` ms of it, in clock ms.
  std::uint32_t LineTime(std::uint64_t music) const;
  void Finish(AudioErr error);
  // Stops the timer and plays the music time that has passed since it started.
  void StopTimer();
  static void TimerFired(TimerRecord* timer, void* object);
  static void RunTimerCall(void* object);

  MemHandle memory_ = 0;
  container::MidiContainer container_;
  std::unique_ptr<Sequencer> sequencer_;

  MMAP map_ = nullptr;
  MIDIOUTCAPSA caps_{};
  MIDIHDR eventHeader_{};
  AudioErr lastError_ = 0;

  TimerRecord* timer_ = nullptr;
  std::atomic<std::uint32_t> fired_{0};
  std::uint32_t startTime_ = 0;      // clock ms the music's current time was due at
  std::uint32_t wait_ = 0;           // music ms the timer stands for
  std::uint64_t timeFactor_ = 0x10000;  // 1 / rate, 16.16
  AudioFixed appliedRate_ = kAudioUnity;
  // The time line: its start on the clock, the music ms played along it
  // (with the pending timer's), and the rate it runs at.
  std::uint32_t timerDue_ = 0;  // clock ms the pending timer is due at
  std::uint32_t lineStart_ = 0;
  std::uint64_t lineMusic_ = 0;
  AudioFixed lineRate_ = kAudioUnity;
  DeferredCall timerCall_;
};

}  // namespace vorlak::audio::midi
