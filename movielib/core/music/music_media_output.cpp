// A music medium's hold on the MIDI mapper and on the shared ring.
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "core/sound/volume_tables.h"
#include "music/music_media.h"
#include "time/scheduler.h"

namespace cincore {

using namespace music;

// On failure the medium keeps no handle and plays without output.
bool MusicMedia::OpenOutput() {
  const MusicMidiCalls& calls = MidiCalls();
  HMIDIOUT opened = nullptr;
  if (calls.open(&opened, MIDI_MAPPER, 0, 0, 0) != MMSYSERR_NOERROR) {
    midiOut = kNoMidiOut;
    return false;
  }
  midiOut = opened;
  // The ring carries the output of the medium that opened last.
  {
    // Events queued by another medium are dropped, and the timer periods come from the start-up
    // settings.
    std::lock_guard hold(ring->lock);
    ring->read = ring->write = 0;
    ring->midiOut = kNoMidiOut;
    ring->timerPeriodMin = MusicOutput().timerPeriodMin;
    ring->timerPeriodMax = MusicOutput().timerPeriodMax;
    ring->flag = 0;
    ring->timerActive = false;
  }
  RemoveRingTask(*ring);
  ring->midiOut = midiOut;
  DWORD saved = 0;
  // A failed read saves 0xFFFFFFFF, full level on both sides, which CloseOutput later restores.
  savedMidiVolume = calls.getVolume(midiOut, &saved) == MMSYSERR_NOERROR ? saved : 0xFFFFFFFFu;
  ApplyVolume(volume);
  return true;
}

void MusicMedia::ApplyVolume(std::int16_t newVolume) {
  // The volume is kept even with no output open, for OpenOutput to apply; the device gets the
  // level of its absolute value, and 256 shares the curve's entry 255.
  volume = static_cast<std::int16_t>(std::clamp<std::int32_t>(newVolume, -256, 256));
  if (!OutputOpen()) return;
  const std::uint32_t curve = movielib::core::sound::VolumeCurve()[std::min(std::abs(volume), 255)];
  // Each 16-bit side is scaled by curve/65535, rounded: a curve value of 32768 turns 0xFFFF into
  // 32768.
  const auto scale = [curve](std::uint32_t side) { return (curve * side + 32767) / 65535; };
  const DWORD applied = scale(savedMidiVolume & 0xFFFF) | (scale(savedMidiVolume >> 16) << 16);
  MidiCalls().setVolume(midiOut, applied);
}

void MusicMedia::StopOutput() {
  {
    std::lock_guard hold(ring->lock);
    // Skipping to the write index drops what is queued without moving the writer.
    ring->read = ring->write;
  }
  RemoveRingTask(*ring);
  if (OutputOpen()) MidiCalls().reset(midiOut);
  pending.Clear();
  generatedTime = 0;
  loadedSample = -1;
  words.clear();
  positioned = false;
  resuming = false;
  exhausted = false;
  ring->timerActive = false;
  RemoveRingTask(*ring);
  channels.Forget();
}

void MusicMedia::CloseOutput() {
  if (!OutputOpen()) return;
  const MusicMidiCalls& calls = MidiCalls();
  calls.reset(midiOut);
  calls.setVolume(midiOut, savedMidiVolume);
  calls.close(midiOut);
  // A medium that opened later owns the ring's handle, which then stays.
  if (ring->midiOut == midiOut) ring->midiOut = kNoMidiOut;
  midiOut = kNoMidiOut;
}

void MusicMedia::RegisterRingTask() {
  if (ring->timerActive) return;
  // If registering or scheduling fails the task is removed, and timerActive stays false for a
  // later try.
  if (RegisterSchedulerTask(kRingTaskOwner, nullptr, &MusicTimerCallback) == 1 &&
      ScheduleTaskAt(kRingTaskOwner, timeGetTime()) == 1) {
    ring->timerActive = true;
  } else {
    RemoveRingTask(*ring);
  }
}

}  // namespace cincore
