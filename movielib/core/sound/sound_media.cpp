// A sound medium's operations: volume, enabling, activity, time, rate,
// preroll and the movie task's share, and what it answers about itself.
#include "sound/sound_media.h"

#include <algorithm>
#include <cstring>

#include "block_table.h"
#include "cincore/movie_calls.h"
#include "core/sound/sound_formats.h"
#include "movie/movie_record.h"
#include "movie/validation.h"
#include "sound/sound_output.h"
#include "win/kernel.h"

namespace cincore {
namespace {

namespace mf = movielib::core::moviefile;
namespace snd = movielib::core::sound;

// Most operations below return early when no port is reported.
bool OutputExists() { return SoundOutput().portCount != 0; }

constexpr std::uint32_t kPlayFlagLoop = 0x2;
constexpr std::uint32_t kPlayFlagInterpolate = 0x80;

}  // namespace

SoundMedia::SoundMedia() : MediaRecord(MediaKind::kSound) {
  // Every header starts in the free list, in index order.
  for (std::size_t i = 0; i < headers.size(); ++i) freeHeaders.PushBack(headers, static_cast<std::int32_t>(i));
}

SoundMedia::~SoundMedia() {
  // The output is stopped before the pool is cleared. The pages are unlocked only when NewMedium's
  // lock succeeded.
  StopOutput();
  blocks.Clear();
  if (pagesLocked) VirtualUnlock(this, sizeof *this);
}

SoundMedia* AsSoundMedia(MediaRecord* medium) {
  if (medium == nullptr || medium->kind() != MediaKind::kSound) return nullptr;
  auto* sound = static_cast<SoundMedia*>(medium);
  // Untagged records are refused, so a medium whose loading did not finish is never treated as a
  // sound medium.
  return sound->IsTagged() ? sound : nullptr;
}

void SoundMedia::SetVolume(std::int16_t requested) {
  if (!OutputExists()) return;
  // For example, 400 becomes 256 and -400 becomes -256. Zero or below means muted.
  const std::int16_t v = std::clamp<std::int16_t>(requested, -256, 256);
  if (v <= 0) {
    if (volume > 0) StopOutput();
    volume = v;
    return;
  }
  bool restart = false;
  // A medium that was silent but otherwise ready to play opens its output now. If that fails, the
  // old volume is put back and nothing else changes.
  if (volume <= 0 && enabled && active && rate != 0 && !HasOutput()) {
    const std::int16_t silent = volume;
    volume = v;
    if (!OpenOutputForRate()) {
      volume = silent;
      return;
    }
    restart = true;
  }
  SetSoundOutputVolume(*this, v);
  // Without hardware volume the volume goes into the samples, so a stopped medium needs nothing
  // more.
  if (!hardwareVolume) {
    if (rate == 0) return;
    if (HasOutput()) {
      // The queued samples carry the old volume.
      restart = true;
      ResetOutput();
      FlushPending();
    }
  }
  if (rate != 0 && enabled && active && restart && HasOutput()) RestartAtClock();
}

// With no output on the machine, a medium reads as disabled even when its flag is set.
bool SoundMedia::IsEnabled() { return OutputExists() && enabled; }

void SoundMedia::SetEnabled(bool on) {
  if (!OutputExists()) {
    enabled = on;
    return;
  }
  enabled = on;
  if (movie == nullptr) return;
  auto& chain = movie->sound;
  // A medium missing from its movie's chain only records the flag.
  const auto self = std::find_if(chain.begin(), chain.end(), [this](const auto& m) { return m.get() == this; });
  if (self == chain.end()) return;
  const auto startPlaying = [](SoundMedia& medium) {
    if (!medium.active || medium.rate == 0 || medium.volume < 1 || medium.HasOutput()) return;
    if (!medium.OpenOutputForRate()) return;
    medium.RestartAtClock();
  };
  if (on) {
    // Enabling silences every later enabled medium that holds an output.
    for (auto later = self + 1; later != chain.end(); ++later) {
      SoundMedia* medium = AsSoundMedia(later->get());
      if (medium != nullptr && medium->enabled && medium->HasOutput()) medium->StopOutput();
    }
    for (auto earlier = chain.begin(); earlier != self; ++earlier) {
      SoundMedia* medium = AsSoundMedia(earlier->get());
      // An earlier enabled medium with an output keeps sounding, and this one stays silent.
      if (medium != nullptr && medium->enabled && medium->HasOutput()) return;
    }
    startPlaying(*this);
    return;
  }
  if (!HasOutput()) return;
  StopOutput();
  for (auto later = self + 1; later != chain.end(); ++later) {
    SoundMedia* medium = AsSoundMedia(later->get());
    // Only the first later enabled medium is tried. If it cannot start, no further one is.
    if (medium != nullptr && medium->enabled) {
      startPlaying(*medium);
      return;
    }
  }
}

void SoundMedia::SetActive(bool on) {
  // Unlike SetEnabled, nothing is recorded when the machine has no output.
  if (!OutputExists()) return;
  active = on;
  if (!on) {
    StopOutput();
    return;
  }
  // A failed open leaves the medium active but silent.
  if (enabled && rate != 0 && volume >= 1 && !HasOutput() && !OpenOutputForRate()) return;
  if (CanPlay() && HasOutput()) {
    ResetOutput();
    FlushPending();
    ResetDecoder();
    RestartAtClock();
  }
}

void SoundMedia::GoToTime(std::int32_t t) {
  if (!OutputExists() || t == stopTime) return;
  // A queue built by Prepare no longer matches the new time.
  prerolled = false;
  if (HasOutput()) {
    ResetOutput();
    FlushPending();
    ResetDecoder();
  }
  stopTime = t;
  SeekToNow();
  if (CanPlay() && HasOutput()) {
    // The output stays paused while the queue is refilled and written, and it restarts only once
    // the buffers are in the device.
    PauseOutput();
    FillQueue();
    WritePending();
    RestartOutput();
  }
}

void SoundMedia::SetRate(std::int32_t r) {
  if (!OutputExists()) return;
  bool stale = false;
  if (prerolled && r != 0) {
    prerolled = false;
    // For example, Prepare(1200, 0x10000) followed by SetRate(0x10000), with the time still 1200,
    // keeps the prepared queue. Only the rate is stored and the queue topped up, and Task does the
    // writing and restarting.
    if (stopTime == prerollTime && r == prerollRate) {
      rate = r;
      if (!enabled || !active || volume < 1) return;
      if (!HasOutput() && !OpenOutputForRate()) return;
      PauseOutput();
      FillQueue();
      return;
    }
    // A preroll for another time or rate forces the reset below, even when the medium was stopped.
    stale = true;
  }
  // The queue is discarded when stopping, when changing a running rate, or after a stale preroll.
  if (HasOutput() && (r == 0 || rate != 0 || stale)) {
    ResetOutput();
    FlushPending();
    // Stopping closes the output so that its port is free; a new rate only resets the decoder.
    if (r != 0) ResetDecoder();
    else CloseSoundOutput(*this);
  }
  forward = r >= 0;
  rate = r;
  SeekToNow();
  // Buffers are filled with the output paused; Task writes them and restarts it.
  if (CanPlay()) {
    if (HasOutput()) ApplyRateStep(r);
    else if (!OpenOutputForRate()) return;
    PauseOutput();
    FillQueue();
  }
}

std::int32_t SoundMedia::Prepare(std::int32_t time, std::int32_t r) {
  // Only a stopped, enabled, audible medium that comes first among the enabled media of its chain
  // is prepared, and only for a non-zero rate. The result is 0 in every case.
  if (!OutputExists() || !enabled || rate != 0 || r == 0 || volume <= 0 || !FirstEnabledOfChain()) return 0;
  if (prerolled && prerollTime == time && prerollRate == r) return 0;
  if (!HasOutput()) {
    // Opening tells the device's format and rate; the port stays free.
    if (!OpenSoundOutput(*this)) return 0;
    CloseSoundOutput(*this);
  } else {
    // An open output keeps its port; only the pending buffers are dropped.
    FlushPending();
  }
  forward = r >= 0;
  stopTime = time;
  Seek(time);
  ApplyRateStep(r);
  prerollTime = time;
  // rate stays 0 here. SetRate later compares its time and rate with these two fields to reuse the
  // queue.
  prerollRate = r;
  FillQueue();
  // The pool is brought to its full count before playing starts.
  blocks.Fill();
  prerolled = true;
  return 0;
}

void SoundMedia::Task() {
  if (!OutputExists() || !CanPlay() || !HasOutput()) return;
  FillQueue();
  WritePending();
  RestartOutput();
}

void SoundMedia::SetPlayRange(std::int32_t start, std::int32_t end) {
  playStart = start;
  playEnd = end;
}

void SoundMedia::SetPlayFlags(std::uint32_t value, std::uint32_t mask) {
  // Only bits set in mask change. For example, value 0 with mask 0x2 turns looping off and leaves
  // interpolation as it was.
  if ((mask & kPlayFlagInterpolate) != 0) converter.interpolate = (value & kPlayFlagInterpolate) != 0;
  if ((mask & kPlayFlagLoop) != 0) loop = (value & kPlayFlagLoop) != 0;
}

bool SoundMedia::FirstEnabledOfChain() const {
  if (movie == nullptr) return true;
  for (const auto& medium : movie->sound) {
    if (medium.get() == this) return true;
    // Only tagged earlier media count, whether or not they hold an output.
    if (const SoundMedia* earlier = AsSoundMedia(medium.get()); earlier != nullptr && earlier->enabled) return false;
  }
  return true;
}

bool SoundMedia::OpenOutputForRate() {
  // Of a movie's sound media only the first enabled one sounds.
  if (!FirstEnabledOfChain() || !OpenSoundOutput(*this)) return false;
  ApplyRateStep(rate);
  return true;
}

std::int32_t SoundMedia::GetStatus() { return OutputExists() ? 0 : kNoSoundOutput; }

std::int32_t SoundMedia::GetDataSize(std::int32_t start, std::int32_t end) {
  if (!OutputExists()) return 0;
  // The span is taken in 64 bits, and the sample count is shifted left by frameShift. With
  // frameShift 2, 100 samples give 400.
  return MovieTimeToSamples(std::int64_t{end} - start) << frameShift;
}

std::int64_t SoundMedia::DataOffsetAt(std::int32_t time) {
  if (time > endTime || chunks.empty()) return -1;
  // chunks must be sorted by startTime. upper_bound finds the first piece starting after the time,
  // and the piece before it holds the time.
  const auto after = std::upper_bound(chunks.begin(), chunks.end(), time,
                                      [](std::int32_t t, const mf::SoundChunk& c) { return t < c.startTime; });
  // For example, pieces starting at 0, 600 and 1200 with time 700 give the piece at 600. A time
  // before the first start uses the first piece.
  const mf::SoundChunk& chunk = after == chunks.begin() ? chunks.front() : *(after - 1);
  // Silent pieces report -1, as a time past the end does.
  return chunk.fileOffset == mf::kSilentSoundChunk ? -1 : std::int64_t{chunk.fileOffset};
}

void SoundMedia::SetBufferAhead(std::int32_t milliseconds) {
  // A negative value leaves both fields unchanged.
  if (milliseconds < 0) return;
  aheadMs = milliseconds;
  // The conversion truncates: 2000 ms at a scale of 600 gives 1200.
  aheadTime = static_cast<std::int32_t>(std::int64_t{aheadMs} * movieTimeScale / 1000);
}

}  // namespace cincore
