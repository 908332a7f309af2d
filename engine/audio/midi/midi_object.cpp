/*
 * Plays a MIDI container held in a memory handle through a midi map. FromHandle parses the
 * container, builds a Sequencer with this object as its sink, and runs it to the end once to learn
 * the length. OpenDevice opens the map and caches patches. Start and Resume begin a chain of
 * one-shot timers: StartTimer schedules the next event, TimerFired posts to callbackLock, and
 * RunTimerCall plays the event and schedules again. The timers sit on a time line (lineStart_,
 * lineMusic_, lineRate_), so late callbacks do not add up; StopTimer moves the sequencer to the
 * moment of stopping.
 */
#include "audio/midi/midi_object.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "audio/audio_state.h"
#include "audio/midi/midi_targets.h"
#include "audio/object_makers.h"
#include "os/os_core.h"

namespace vorlak::audio::midi {
namespace {

// ApplyRate refuses rates outside this range, which also keeps the divisions by rate away from
// zero.
constexpr AudioFixed kSlowestRate = 0x100;      // 1/256
constexpr AudioFixed kFastestRate = 0x1000000;  // 256
// Keeps map numbers inside the 128-entry key and program arrays.
constexpr std::uint8_t kKeyMask = 0x7F;
// Events a timer finds already due go at once, to keep the time line; past
// this much (a stalled machine) the line starts again from now instead of
// rushing the notes out.
constexpr std::int32_t kMostCatchUpMs = 500;

// The object whose timer callback runs on this thread: the timer call may
// run inside it, when the callback lock is free.
thread_local const MidiAudioObject* tFiring = nullptr;

AudioErr OpenFailure(MMRESULT result) {
  if (result == MMSYSERR_ALLOCATED) return kAudioErrDeviceInUse;
  if (result == MMSYSERR_BADDEVICEID) return kAudioErrNoDevice;
  return kAudioErrDevice;
}

}  // namespace

MidiAudioObject::MidiAudioObject() : AudioRecord(Kind::kMidi) {
  timerCall_.callback = &MidiAudioObject::RunTimerCall;
  timerCall_.userData = this;
}

MidiAudioObject* MidiAudioObject::FromHandle(MemHandle handle, AudioErr* error) {
  auto* object = new MidiAudioObject;
  if (object == nullptr) {
    *error = kAudioErrNoMemory;
    return nullptr;
  }
  // On success the handle stays locked and memory_ records it for Dispose; every failure path
  // unlocks it at once.
  const auto* data = static_cast<const std::uint8_t*>(memLock(handle));
  const std::int32_t size = memGetHandleSize(handle);
  if (data == nullptr || size <= 0) {
    *error = data == nullptr ? memGetError() : kAudioErrNotSound;
    if (data != nullptr) memUnlock(handle);
    delete object;
    return nullptr;
  }
  object->memory_ = handle;
  AudioErr result = container::ReadMidiContainer({data, static_cast<std::size_t>(size)}, object->container_);
  // Ticks per quarter note of 0 would make every tick last forever.
  if (result == 0 && object->container_.division == 0) result = kAudioErrUnsupported;
  if (result != 0) {
    memUnlock(handle);
    delete object;
    *error = result;
    return nullptr;
  }
  // As many tracks as the header declares; further MTrk chunks are not played.
  auto& tracks = object->container_.tracks;
  if (tracks.size() > object->container_.trackCount) tracks.resize(object->container_.trackCount);
  object->sequencer_ = std::make_unique<Sequencer>(object->container_.division, tracks);
  object->sequencer_->SetSink(object);
  object->active = vorlak::audio::State().active;
  // Running once to the end lets Length() report the whole piece; the last seek returns to the
  // start.
  object->sequencer_->Seek(0, false);
  object->sequencer_->Seek(kSequencerToTheEnd, false);
  object->sequencer_->Seek(0, false);
  object->lengthMs = object->sequencer_->Length();
  object->ResetLoopState();
  return object;
}

void MidiAudioObject::Dispose() {
  // Clearing memory_ as it is unlocked makes a second Dispose do nothing.
  if (memory_ != 0) memUnlock(std::exchange(memory_, 0));
}

AudioErr MidiAudioObject::OpenDevice() {
  // Set up even without MIDI, because CloseDevice unlinks it on every path.
  osDeferLockInit(&callbackLock, 1);
  if (!vorlak::audio::State().midiEnabled) {
    lastError_ = kAudioErrNoDevice;  // runs without a map and sends nothing
    return 0;
  }
  // map_ is cleared so that ShortMessage, LongMessage and CloseDevice see no map.
  if (const MMRESULT result = midiMapOpen(&map_, device, 0, 0, 0)) {
    map_ = nullptr;
    return OpenFailure(result);
  }
  Calls().getDevCaps(device, &caps_, sizeof caps_);
  // If caching fails, the map is closed so no map is left open behind the error.
  if (const AudioErr error = CachePatches(MIDI_CACHE_ALL)) {
    midiMapClose(std::exchange(map_, nullptr));
    return error;
  }
  return 0;
}

AudioErr MidiAudioObject::CachePatches(UINT flags) {
  // With no cache support or no map there is nothing to cache, which counts as success.
  if ((caps_.dwSupport & MIDICAPS_CACHE) == 0 || map_ == nullptr) return 0;
  UINT drum = 9;
  midiMapGetDrumChannel(device, &drum);
  WORD keys[128] = {};
  WORD programs[128] = {};
  // Drum keys keep only the drum channel's bit: with drum channel 9, a mask of 0x0201 becomes
  // 0x0200.
  for (const auto& entry : container_.keyMap) keys[entry.number & kKeyMask] = entry.channelMask & (1u << drum);
  for (const auto& entry : container_.programMap) programs[entry.number & kKeyMask] = entry.channelMask;
  const auto failed = [](MMRESULT result) { return result != MMSYSERR_NOERROR && result != MMSYSERR_NOTSUPPORTED; };
  if (container_.hasKeyMap && failed(midiMapCacheDrumPatches(map_, 0, keys, flags))) return kAudioErrDevice;
  if (container_.hasProgramMap && failed(midiMapCachePatches(map_, 0, programs, flags))) {
    // Undoes the drum keys already cached; an uncache has nothing to undo.
    if (flags != MIDI_UNCACHE && container_.hasKeyMap) midiMapCacheDrumPatches(map_, 0, keys, MIDI_UNCACHE);
    return kAudioErrDevice;
  }
  return 0;
}

AudioErr MidiAudioObject::ApplyRate(AudioFixed newRate) {
  if (newRate < kSlowestRate || newRate > kFastestRate) return kAudioErrRate;
  CallbackLockHold hold(*this);
  // This is 2^32 / rate, so 0x10000 (normal speed) gives 0x10000 and 0x20000 (double speed) gives
  // 0x8000. StopTimer uses it to turn wall milliseconds into music milliseconds.
  timeFactor_ = (std::uint64_t{0x10000} << 16) / static_cast<std::uint64_t>(newRate);
  // StartTimer starts a new line when this differs from lineRate_.
  appliedRate_ = newRate;
  return 0;
}

AudioErr MidiAudioObject::ApplyGain(AudioFixed newGain) {
  if (map_ == nullptr) return 0;
  // The gain becomes the map's 16.16 velocity scale; a refused scale is reported as a gain error.
  return midiMapSetVelocityScale(map_, newGain) == MMSYSERR_NOERROR ? 0 : kAudioErrGain;
}

AudioErr MidiAudioObject::Start(bool startPaused) {
  Sequencer& sequencer = *sequencer_;
  const std::uint32_t now = sequencer.Time();
  // Runs once per object, and only when the start lies past setupEnd.
  if (sequencer.setupEnd != 0 && now > sequencer.setupEnd && !sequencer.setupSent) {
    // The setup section's programs and controllers reach the device first.
    sequencer.Seek(0, false);
    sequencer.Seek(sequencer.setupEnd, true);
    sequencer.setupSent = true;
    sequencer.Seek(now, false);
  }
  // A paused start still sends the setup, but plays no events and starts no timer.
  if (startPaused) return 0;
  sequencer.Advance(0, true, true);
  return StartTimer(false);
}

std::uint32_t MidiAudioObject::LineTime(std::uint64_t music) const {
  // At rate 0x20000, a music offset of 1000 ms lands 500 ms after lineStart_; the sum wraps with
  // the millisecond clock.
  return lineStart_ + static_cast<std::uint32_t>((music << 16) / static_cast<std::uint64_t>(lineRate_));
}

AudioErr MidiAudioObject::StartTimer(bool continuing) {
  for (;;) {
    if (sequencer_->AllEnded()) {
      Finish(0);
      return 0;
    }
    const std::uint32_t now = osGetTime();
    // Where the music stands on the line: the due time of the event just
    // played, or now for a line that starts.
    const std::uint32_t at = continuing ? LineTime(lineMusic_) : now;
    // A signed difference, so the check still works when the clock wraps.
    const bool stalled = static_cast<std::int32_t>(now - at) > kMostCatchUpMs;
    // A fresh start, a stall or a rate change begins a new line at the music's time (or at now
    // when stalled), with the offset back at 0.
    if (!continuing || stalled || lineRate_ != appliedRate_) {
      lineStart_ = stalled ? now : at;
      lineMusic_ = 0;
      lineRate_ = appliedRate_;
    }
    // StopTimer measures the elapsed time from this.
    startTime_ = LineTime(lineMusic_);
    wait_ = sequencer_->MsToNextEvent();
    // Example: a line starting at 1000 at normal speed with events 40 ms apart has due times 1040,
    // 1080 and 1120, whenever each callback actually ran.
    lineMusic_ += wait_;
    const std::uint32_t due = LineTime(lineMusic_);
    if (static_cast<std::int32_t>(due - now) > 0) {
      // Started from its own callback, a timer counts from when the one
      // that fired was due; from anywhere else, from now.
      const std::uint32_t from = tFiring == this ? timerDue_ : now;
      timerDue_ = due;
      // From its own callback, with the last due time 1040 and the next 1080, the delay asked for
      // is 40.
      timer_ = timerStart(due - from, 0, &MidiAudioObject::TimerFired, this);
      break;
    }
    // Due already (the timer before came late): played now, not a timer later.
    sequencer_->Advance(wait_, true, true);
    continuing = true;
  }
  // Reached only after timerStart, so a null timer means it failed.
  if (timer_ == nullptr) {
    const AudioErr error = timerGetError();
    Finish(error);
    return error != 0 ? error : kAudioErrDevice;
  }
  return 0;
}

void MidiAudioObject::Finish(AudioErr error) {
  timer_ = nullptr;
  playing = false;
  Notify(kAudioFinished, error);
}

void MidiAudioObject::TimerFired(TimerRecord*, void* userData) {
  auto* object = static_cast<MidiAudioObject*>(userData);
  // Counted before the post, so RunTimerCall can tell a live firing from one StopTimer cancelled.
  object->fired_.fetch_add(1);
  // Marks this object as firing on this thread for StartTimer, then restores any outer value.
  const MidiAudioObject* const outer = std::exchange(tFiring, object);
  osDeferLockPost(&object->callbackLock, &object->timerCall_);
  tFiring = outer;
}

// Runs once per post; a post whose timer was stopped meanwhile finds no
// firing to answer.
void MidiAudioObject::RunTimerCall(void* userData) {
  auto* object = static_cast<MidiAudioObject*>(userData);
  if (object->fired_.exchange(0) == 0 || object->timer_ == nullptr || !object->playing) return;
  // The one-shot timer has fired; it is cleared before StartTimer sets the next.
  object->timer_ = nullptr;
  object->sequencer_->Advance(object->wait_, true, true);
  object->StartTimer(true);
}

void MidiAudioObject::StopTimer() {
  // Holds the timer lock, so no firing runs between stopping the timer and clearing fired_.
  timerLock();
  if (timer_ != nullptr) {
    timerStop(std::exchange(timer_, nullptr));
    // A post already made then finds fired_ at 0 and does nothing.
    fired_.store(0);
    const auto elapsed = static_cast<std::uint64_t>(std::max(static_cast<std::int32_t>(osGetTime() - startTime_), 0));
    // Capped at wait_, so the position stops short of the unplayed event. At normal speed, 120 ms
    // elapsed of a 200 ms wait advances 120; 300 ms elapsed advances 200.
    const auto music = static_cast<std::uint32_t>(std::min<std::uint64_t>((elapsed << 16) / timeFactor_, wait_));
    sequencer_->Advance(music, true, false);
  }
  timerUnlock();
}

void MidiAudioObject::StopDevice() {
  // The timer stops first, so no event follows the map's reset.
  if (playing) StopTimer();
  if (map_ != nullptr) midiMapReset(map_);
}

void MidiAudioObject::CloseDevice() {
  if (map_ != nullptr) {
    CachePatches(MIDI_UNCACHE);
    midiMapReset(map_);
    midiMapClose(std::exchange(map_, nullptr));
  }
  osDeferLockUnlink(&callbackLock);
}

std::uint32_t MidiAudioObject::GetPosition() {
  // Held so the timer call cannot advance the sequencer while the time is read.
  CallbackLockHold hold(*this);
  return sequencer_->Time();
}

AudioErr MidiAudioObject::Pause() {
  // StopTimer moves the position up to the moment of pausing, so Resume continues from there.
  StopTimer();
  playing = false;
  paused = true;
  Notify(kAudioPaused);
  return 0;
}

AudioErr MidiAudioObject::Resume() {
  sequencer_->Advance(0, true, true);
  paused = false;
  // Set before StartTimer, because RunTimerCall answers only while playing.
  playing = true;
  // StartTimer has already called Finish here, so no resumed notice goes out.
  if (const AudioErr error = StartTimer(false)) return error;
  Notify(kAudioResumed);
  return 0;
}

void MidiAudioObject::BreakLoop() {
  loopBroken = true;
  sequencer_->loopBroken = true;
}

void MidiAudioObject::ResetLoopState() {
  Sequencer& sequencer = *sequencer_;
  sequencer.passesLeft = sequencer.loopCount;
  sequencer.looping = sequencer.loopCount != 0;
  sequencer.loopBroken = false;
  looping = sequencer.looping;
  loopBroken = false;
}

AudioErr MidiAudioObject::Seek(std::uint32_t ms) {
  const bool reached = sequencer_->Seek(ms, false);
  // Seeking to the end may find more than was measured; the length only grows.
  if (ms == kSequencerToTheEnd) lengthMs = std::max(lengthMs, sequencer_->Length());
  return reached ? 0 : kAudioErrPastEnd;
}

AudioErr MidiAudioObject::SeekToCue(const char* name, std::uint16_t length) {
  return sequencer_->SeekToCue(name, length) ? 0 : kAudioErrNoCue;
}

AudioErr MidiAudioObject::SetLoop(std::uint16_t count, std::uint32_t startMs, std::uint32_t endMs) {
  Sequencer& sequencer = *sequencer_;
  sequencer.loopCount = count;
  sequencer.loopStart = startMs;
  sequencer.loopEnd = endMs == kAudioToTheEnd ? lengthMs : endMs;
  return 0;
}

AudioErr MidiAudioObject::Play(AudioCallback newCallback, std::uintptr_t newUserData) {
  // A sequence already played out is refused rather than started.
  if (sequencer_->AllEnded()) return kAudioErrPastEnd;
  return AudioRecord::Play(newCallback, newUserData);
}

void MidiAudioObject::ShortMessage(DWORD message) {
  if (map_ != nullptr) midiMapShortMsg(map_, message);
}

void MidiAudioObject::LongMessage(const std::uint8_t* bytes, std::uint32_t length) {
  if (map_ == nullptr) return;
  // A single member header is reused for each event and marked prepared directly, so
  // midiMapLongMsg takes it without a prepare call.
  eventHeader_ = MIDIHDR{};
  eventHeader_.lpData = reinterpret_cast<LPSTR>(const_cast<std::uint8_t*>(bytes));
  eventHeader_.dwBufferLength = length;
  eventHeader_.dwFlags = MHDR_PREPARED;
  midiMapLongMsg(map_, &eventHeader_, sizeof eventHeader_);
}

void MidiAudioObject::CuePoint(const char* text, std::uint16_t length) { Notify(kAudioCue, length, text); }

}  // namespace vorlak::audio::midi

namespace vorlak::audio {

AudioRecord* MakeMidiObject(MemHandle handle, AudioErr* error) {
  return midi::MidiAudioObject::FromHandle(handle, error);
}

}  // namespace vorlak::audio
