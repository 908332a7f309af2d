// A sound medium's queue: pieces read ahead of the movie's clock, converted
// and written to the output, their buffers coming back as they play.
#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "core/math/fixed_math.h"
#include "core/sound/sound_formats.h"
#include "movie/movie_record.h"
#include "sound/sound_media.h"
#include "sound/wave_out.h"
#include "sound/sound_output.h"
#include "time/movie_clock.h"

namespace cincore {
namespace {

namespace mf = movielib::core::moviefile;
namespace snd = movielib::core::sound;

constexpr std::int32_t kFixedOne = 0x10000;
constexpr std::int32_t kMinReadAheadMs = 60;
// The converters keep their phase in 32 bits: steps stay within 64 output
// frames per source frame either way.
constexpr std::int64_t kLargestStep = std::int64_t{64} * snd::kRatioOne;
constexpr std::int64_t kSmallestStep = snd::kRatioOne / 64;

// The device marks a header done from its own thread.
std::uint32_t DoneFlags(WAVEHDR& wave) { return std::atomic_ref<DWORD>(wave.dwFlags).load(std::memory_order_acquire); }

}  // namespace

// While the movie is stopped, or when there is no movie, the time stays at stopTime.
std::int32_t SoundMedia::MediumTime() {
  if (rate == 0 || movie == nullptr) return stopTime;
  return GetMovieTimeNow(*movie);
}

// Rounds to nearest, half away from zero. At scale 600 and 22050 Hz, t=1 gives (22050+300)/600 =
// 37, and t=-1 gives -37. The result is clamped to 32 bits, and it is 0 when the scale is not
// positive.
std::int32_t SoundMedia::MovieTimeToSamples(std::int64_t t) const {
  if (movieTimeScale <= 0) return 0;
  const std::int64_t scaled = (t * sampleRate + (t < 0 ? -movieTimeScale / 2 : movieTimeScale / 2)) / movieTimeScale;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, INT32_MIN, INT32_MAX));
}

void SoundMedia::Seek(std::int32_t t) {
  queueTime = t;
  converter.phase = -1;
  skipSamples = 0;
  if (chunks.empty()) {
    // Nothing to queue either way: forward stands at the end, backward
    // before the start.
    chunkIndex = forward ? 0 : -1;
    return;
  }
  // The last piece that starts at or before t (the first when t precedes them all).
  const auto after = std::upper_bound(chunks.begin(), chunks.end(), t,
                                      [](std::int32_t time, const mf::SoundChunk& c) { return time < c.startTime; });
  // With pieces starting at {0,100,200}, t=150 picks index 1 and t=-5 picks index 0.
  chunkIndex = after == chunks.begin() ? 0 : static_cast<std::int32_t>(after - chunks.begin() - 1);
  const std::int32_t start = chunks[static_cast<std::size_t>(chunkIndex)].startTime;
  // Backward, the piece that starts at t holds only sound after it: play
  // the whole piece before it instead.
  if (!forward && chunkIndex > 0 && start == t) {
    --chunkIndex;
    return;
  }
  // A time before the first piece gives no skip rather than a negative one.
  skipSamples = std::max(MovieTimeToSamples(std::int64_t{t} - start), 0);
}

bool SoundMedia::ChunksRemain() const {
  return chunkIndex >= 0 && chunkIndex < static_cast<std::int32_t>(chunks.size());
}

// Steps are 8.24 and r is 16.16. deviceRatio 0x1000000 at r=0x20000 (double speed) gives 0x800000,
// half an output frame per source frame. A zero rate is treated as 1 so that the division stays
// defined.
void SoundMedia::ApplyRateStep(std::int32_t r) {
  const std::int64_t magnitude = std::max<std::int64_t>(std::llabs(std::int64_t{r}), 1);
  const std::int64_t divided = (std::int64_t{deviceRatio} << 16) / magnitude;
  step = static_cast<std::int32_t>(std::clamp(divided, kSmallestStep, kLargestStep));
}

// The phase is re-chosen only when a seek left it unset (-1) or when the step changed. A run of
// pieces at the same rate therefore converts on without a break.
void SoundMedia::UpdateStepForChunk() {
  std::int64_t next = step;
  if (chunkRate != kFixedOne && chunkRate > 0) next = (std::int64_t{step} << 16) / chunkRate;
  next = std::clamp(next, kSmallestStep, kLargestStep);
  const bool changed = next != chunkStep;
  chunkStep = static_cast<std::int32_t>(next);
  if (converter.phase == -1 || changed) converter.phase = chunkStep > kFixedOne ? 0 : -1;
}

// Forward, the queue fills up to the clock plus aheadTime, bounded by the sound's end and the play
// range. Backward, it fills down to the clock minus aheadTime, bounded by 0 and playStart. In both
// directions, headers are reclaimed only when none are free.
void SoundMedia::FillQueue() {
  if (!prerolled) stopTime = MediumTime();
  CheckUnderrun();
  const std::int32_t eighth = movieTimeScale / 8;
  if (forward) {
    const std::int64_t limit = std::min<std::int64_t>({std::int64_t{stopTime} + aheadTime, endTime, playEnd});
    // Less than an eighth of a second is left for later, unless it is the
    // rest of the sound or of the play range: nothing would queue it then.
    const bool toTheEnd = limit == endTime || limit == playEnd;
    // At a scale of 600 an eighth is 75, so queueTime 950 with limit 1000 waits unless 1000 is an
    // end.
    if (queueTime >= limit || (limit - queueTime < eighth && !toTheEnd)) return;
    while (queueTime < limit) {
      if (!ChunksRemain()) return;
      if (freeHeaders.Empty()) ReclaimDone();
      // With no header free even after reclaiming, the rest is left for a later call. Read-ahead
      // is still scheduled, which does not happen when the pieces run out.
      if (freeHeaders.Empty()) break;
      LoadNextChunk();
    }
    ScheduleReadAhead();
    return;
  }
  const std::int64_t low = std::max<std::int64_t>({std::int64_t{queueTime} - aheadTime, 0, playStart});
  // Backward, a remainder under an eighth always waits, even at the play start.
  if (queueTime <= low || queueTime - low < eighth) return;
  while (queueTime > low) {
    if (!ChunksRemain()) return;
    if (freeHeaders.Empty()) ReclaimDone();
    if (freeHeaders.Empty()) break;
    LoadNextChunk();
  }
}

// The chunk index and queueTime advance even when no block is got or the read fails. A piece that
// fails is dropped, and the queue does not stall on it.
void SoundMedia::LoadNextChunk() {
  const mf::SoundChunk& chunk = chunks[static_cast<std::size_t>(chunkIndex)];
  const mf::SoundShape shape{format, channels, sampleBits};
  const std::uint64_t bytes = shape.StoredBytes(chunk.sampleCount);
  // byteCount is 32 bits, so pieces larger than that get no block.
  std::unique_ptr<SoundBlock> block = bytes <= 0xFFFFFFFF ? blocks.Get(bytes) : nullptr;
  if (block) {
    const std::int32_t index = freeHeaders.PopFront(headers);
    SoundBufferHeader& header = headers[static_cast<std::size_t>(index)];
    block->fileOffset = chunk.fileOffset;
    block->byteCount = static_cast<std::uint32_t>(bytes);
    block->sampleCount = block->sourceSamples = chunk.sampleCount;
    // A seek's skip applies only to the first piece loaded after it.
    block->skipBytes = static_cast<std::uint32_t>(skipSamples) << frameShift;
    skipSamples = 0;
    block->startTime = chunk.startTime;
    chunkRate = chunk.rate;
    UpdateStepForChunk();
    const bool read = chunk.fileOffset == mf::kSilentSoundChunk ||
                      (source && source->Read(chunk.fileOffset, block->Data(), block->byteCount));
    block->bakedVolume = 256;
    block->format = format;
    block->channels = channels;
    block->sampleBits = sampleBits;
    block->rate = static_cast<std::int32_t>(sampleRateFixed);
    block->dataForward = true;
    block->converted = false;
    if (read) {
      header.block = std::move(block);
      // Conversion runs here only before preroll; WriteBuffer converts again before writing.
      if (!prerolled) ConvertSoundBlock(header, false);
      pendingHeaders.PushBack(headers, index);
    } else {
      blocks.Release(std::move(block));
      freeHeaders.PushBack(headers, index);
    }
  }
  const auto count = static_cast<std::int32_t>(chunks.size());
  if (forward) {
    // Past the last piece the index rests at count, and queueTime becomes the last piece's start;
    // ChunksRemain then ends filling.
    chunkIndex = std::min(chunkIndex + 1, count);
    queueTime = chunks[static_cast<std::size_t>(std::min(chunkIndex, count - 1))].startTime;
  } else {
    queueTime = chunk.startTime;
    chunkIndex = std::max(chunkIndex - 1, -1);
  }
}

// WriteBuffer always pops the head, so this loop ends.
void SoundMedia::WritePending() {
  while (!pendingHeaders.Empty()) WriteBuffer(pendingHeaders.Head());
}

void SoundMedia::WriteBuffer(std::int32_t index) {
  SoundBufferHeader& header = headers[static_cast<std::size_t>(index)];
  ConvertSoundBlock(header, true);
  bool done = !header.block;
  // A count of 0 (ran dry) or -1 (idle) means this buffer starts playback afresh.
  if (!done && forward && queuedCount.load() <= 0) {
    // The first buffer after a start or an underrun begins with the sample
    // the clock has reached, so the sound starts in step with the movie.
    const std::int32_t t = MediumTime();
    SoundBlock& block = *header.block;
    if (t > block.startTime) {
      const std::int32_t n = MovieTimeToSamples(std::int64_t{t} - block.startTime);
      // When the clock has passed the whole block, the block is dropped rather than played late.
      if (static_cast<std::int64_t>(block.sourceSamples) < n) {
        done = true;
      } else {
        // The header is prepared again with the new skip, after unpreparing it if it was already
        // prepared.
        if (block.converted) WaveOutUnprepareHeader(waveOut, &header.wave, sizeof header.wave);
        block.skipBytes = static_cast<std::uint32_t>(n) << frameShift;
        PrepareHeader(header);
      }
    }
  }
  if (!done) {
    if (WaveOutWrite(waveOut, &header.wave, sizeof header.wave) == MMSYSERR_NOERROR) NoteBufferWritten();
    else done = true;
  }
  // Dropped and failed buffers are marked done, so ReclaimDone recycles them in order with the
  // played ones.
  if (done) header.wave.dwFlags |= WHDR_DONE;
  pendingHeaders.PopFront(headers);
  writtenHeaders.PushBack(headers, index);
}

// The callback thread lowers the same count, so the compare-exchange loop keeps either update from
// being lost.
void SoundMedia::NoteBufferWritten() {
  // From idle (-1) the count starts at 1.
  std::int16_t count = queuedCount.load();
  while (!queuedCount.compare_exchange_weak(count, static_cast<std::int16_t>(count == -1 ? 1 : count + 1))) {
  }
}

void SoundMedia::PrepareHeader(SoundBufferHeader& header) {
  SoundBlock& block = *header.block;
  std::uint32_t skip = block.skipBytes;
  if (skip != 0) {
    // Conversion may have resized the data. For example, a skip of 4000 of 8000 reference bytes
    // becomes 2000 of 4000.
    if (block.byteCount != block.referenceBytes && block.referenceBytes != 0) {
      skip = static_cast<std::uint32_t>((std::uint64_t{skip} * block.byteCount + block.referenceBytes / 2) /
                                        block.referenceBytes);
    }
    skip = std::min(skip, block.byteCount);
    // Backward, the skip is measured from the end. It is then rounded down to a whole frame.
    if (!forward) skip = block.byteCount - skip;
    const std::uint32_t frame = std::max<std::uint32_t>(block.FrameBytes(), 1);
    skip -= skip % frame;
  }
  header.wave.lpData = reinterpret_cast<LPSTR>(block.Data() + skip);
  header.wave.dwBufferLength = block.byteCount - skip;
  header.wave.dwUser = 0;
  header.wave.dwFlags = 0;
  header.wave.dwLoops = 0;
  WaveOutPrepareHeader(waveOut, &header.wave, sizeof header.wave);
}

// After a reset every written buffer comes back done, and the count returns to idle.
void SoundMedia::ResetOutput() {
  if (waveOut != nullptr) {
    WaveOutReset(waveOut);
    queuedCount.store(-1);
  }
  ReclaimDone();
}

// Headers are recycled in write order and stop at the first one the device has not finished. The
// acquire load pairs with the device thread's update.
void SoundMedia::ReclaimDone() {
  while (!writtenHeaders.Empty()) {
    SoundBufferHeader& header = headers[static_cast<std::size_t>(writtenHeaders.Head())];
    if ((DoneFlags(header.wave) & WHDR_DONE) == 0) return;
    if (header.block) WaveOutUnprepareHeader(waveOut, &header.wave, sizeof header.wave);
    blocks.Release(std::move(header.block));
    header.wave = WAVEHDR{};
    freeHeaders.PushBack(headers, writtenHeaders.PopFront(headers));
  }
}

void SoundMedia::FlushPending() {
  while (!pendingHeaders.Empty()) {
    const std::int32_t index = pendingHeaders.PopFront(headers);
    SoundBufferHeader& header = headers[static_cast<std::size_t>(index)];
    if (header.block && header.block->converted) WaveOutUnprepareHeader(waveOut, &header.wave, sizeof header.wave);
    blocks.Release(std::move(header.block));
    header.wave = WAVEHDR{};
    freeHeaders.PushBack(headers, index);
  }
  // Clearing prerolled makes the next FillQueue follow the clock again.
  prerolled = false;
}

// Clears the IMA predictor so that decoding after a jump does not continue from old state. Returns
// the source's cancel result, or 0 without a source.
std::int32_t SoundMedia::ResetDecoder() {
  snd::ResetImaState(imaState);
  return source ? source->CancelReadAheads() : 0;
}

void SoundMedia::PauseOutput() {
  if (waveOut == nullptr || paused) return;
  WaveOutPause(waveOut);
  paused = true;
}

// paused is cleared even when there is no device.
void SoundMedia::RestartOutput() {
  if (!paused) return;
  paused = false;
  if (waveOut != nullptr) WaveOutRestart(waveOut);
}

// The order matters: pausing before refilling keeps stale buffers from playing while the queue
// restarts at the clock.
void SoundMedia::RestartAtClock() {
  SeekToNow();
  PauseOutput();
  FillQueue();
  WritePending();
  RestartOutput();
}

// A count of 0 with pieces left means every written buffer came back, so the device ran dry.
// Setting -1 makes WriteBuffer trim the next buffer to the clock.
void SoundMedia::CheckUnderrun() {
  if (queuedCount.load() != 0) return;
  if (!ChunksRemain()) return;
  // The device ran dry: start again from the clock at the next write.
  PauseOutput();
  SeekToNow();
  ResetDecoder();
  queuedCount.store(-1);
}

// Asks the source to read ahead the piece at the clock plus readAheadMs plus aheadMs, in movie
// time. When looping past playEnd, the target wraps to playStart. The deadline is the milliseconds
// until the clock reaches t, and it is never below kMinReadAheadMs.
void SoundMedia::ScheduleReadAhead() {
  if (!source || movie == nullptr || chunks.empty()) return;
  const std::uint32_t now = timeGetTime();
  const bool running = movie->rate != 0;
  const std::int64_t t = running ? MsToMovieTime(*movie, now + static_cast<std::uint32_t>(readAheadMs))
                                 : stopTime + std::int64_t{readAheadMs} * movieTimeScale / 1000;
  std::int64_t target = t + std::int64_t{aheadMs} * movieTimeScale / 1000;
  if (loop && playEnd < target) target = playStart;
  const auto after = std::upper_bound(chunks.begin(), chunks.end(), target,
                                      [](std::int64_t time, const mf::SoundChunk& c) { return time < c.startTime; });
  const mf::SoundChunk& chunk = after == chunks.begin() ? chunks.front() : *(after - 1);
  // Silent pieces have no data to read.
  if (chunk.fileOffset == mf::kSilentSoundChunk) return;
  std::int64_t deadline =
      running
          ? static_cast<std::int32_t>(
                MovieTimeToMs(*movie, static_cast<std::int32_t>(std::clamp<std::int64_t>(t, INT32_MIN, INT32_MAX))) -
                now)
          : readAheadMs;
  deadline = std::max<std::int64_t>(deadline, kMinReadAheadMs);
  const std::uint64_t bytes = mf::SoundShape{format, channels, sampleBits}.StoredBytes(chunk.sampleCount);
  source->ScheduleReadAhead(chunk.fileOffset, static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFF)),
                            static_cast<std::int32_t>(std::min<std::int64_t>(deadline, INT32_MAX)));
}

void SoundMedia::StopOutput() {
  if (waveOut == nullptr) return;
  ResetOutput();
  FlushPending();
  CloseSoundOutput(*this);
}

}  // namespace cincore
