// The queue of a mixing channel on its device's timeline: writing buffers
// and loops, completing them as the play position passes, pausing,
// restarting, resetting and breaking loops.
#include <algorithm>

#include "audio/mixer/mixer_device.h"
#include "audio/mixer/mixer_state.h"
#include "audio/mixer/mixing_channel.h"
#include "audio/mixer/prepared_buffers.h"

namespace vorlak::audio::mixer {
namespace {

// Passes after the first for a loop of the given output length; bounded so
// that a whole loop stays within 2^30 output frames.
std::uint32_t ExtraPasses(DWORD loops, Frame loopLength) {
  if (loops <= 1 || loopLength <= 0) return 0;
  const Frame bound = std::max<Frame>(Frame{0x40000000} / loopLength - 1, 0);
  return static_cast<std::uint32_t>(std::min<Frame>(loops - 1, bound));
}

// Passes of the buffer that lie wholly before the position.
std::uint32_t PassesBehind(const MixBuffer& buffer, Frame position) {
  if (position < buffer.start + buffer.length) return 0;
  if (!buffer.looping()) return 1;
  const Frame passes = (position - buffer.start - buffer.length) / buffer.loopLength + 1;
  return static_cast<std::uint32_t>(std::min<Frame>(passes, Frame{buffer.extraPasses} + 1));
}

Frame MulDiv(Frame value, std::uint32_t multiplier, std::uint32_t divisor) {
  return static_cast<Frame>(static_cast<__int128>(value) * multiplier / divisor);
}

// Moves the buffers from the first on, loops and all, by delta output frames.
void Shift(MixBuffer* first, Frame delta) {
  for (MixBuffer* buffer = first; buffer != nullptr; buffer = buffer->next) {
    buffer->start += delta;
    buffer->end += delta;
    buffer->loopStart += delta;
  }
}

void GiveLoop(MixBuffer& buffer, MixBuffer& begin, MixBuffer& last, std::uint32_t extraPasses) {
  buffer.extraPasses = extraPasses;
  buffer.loopBegin = extraPasses != 0 ? &begin : nullptr;
  buffer.closesLoop = extraPasses != 0 && &buffer == &last;
  buffer.passesDone = 0;
  buffer.loopFrames = last.loopFrames;
  buffer.loopLength = last.loopLength;
  buffer.loopStart = begin.start;
  buffer.loopTotal = (Frame{extraPasses} + 1) * last.loopLength;
}

}  // namespace

MMRESULT MixingChannel::Write(WAVEHDR* header, UINT size) {
  // Held from the first look at the header: the feeder completes queued
  // buffers, flags and all, under it.
  OutputLock lock(device_.driver());
  MixBuffer* found = nullptr;
  const MMRESULT prepared = FindPreparedBuffer(header, size, &found);
  if (prepared != MMSYSERR_NOERROR) return prepared;
  if ((header->dwFlags & WHDR_INQUEUE) != 0 || found->queued) return WAVERR_STILLPLAYING;
  MixBuffer& buffer = *found;
  buffer.data = reinterpret_cast<const std::uint8_t*>(header->lpData);
  buffer.frames = header->dwBufferLength / format_.wf.nBlockAlign;
  buffer.length = FramesToOutput(buffer.frames);
  buffer.extraPasses = 0;
  buffer.loopBegin = nullptr;
  buffer.closesLoop = false;

  Frame play = 0;
  Frame write = 0;
  device_.driver().GetOutputPosition(&play, &write);

  MixBuffer* begin = nullptr;
  if ((header->dwFlags & WHDR_ENDLOOP) != 0) {
    const MMRESULT loop = FindLoopBegin(buffer, &begin);
    if (loop != MMSYSERR_NOERROR) return loop;
  }
  header->dwFlags = (header->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
  Append(buffer, play, write);
  if (begin != nullptr) CloseLoop(*begin, buffer);

  if (!paused_) {
    if (RemixEnabled()) scheduled_ = true;
    if (scheduled_) {
      device_.AddChannelData(*this, buffer.start);
      device_.RenderOn();
    } else {
      device_.MarkRemixPending();
    }
  }
  device_.driver().StartOutput();
  return MMSYSERR_NOERROR;
}

// The first buffer of the loop the end-loop buffer closes, and the loop's
// size in its loop fields. Refused when no begin-loop buffer is queued
// before it, when another loop ends first, or when one pass of the loop
// would be empty (it could never advance).
MMRESULT MixingChannel::FindLoopBegin(MixBuffer& last, MixBuffer** begin) const {
  Frame frames = last.frames;
  Frame length = last.length;
  MixBuffer* candidate = &last;
  if ((last.header->dwFlags & WHDR_BEGINLOOP) == 0) {
    candidate = nullptr;
    for (MixBuffer* earlier = tail_; earlier != nullptr; earlier = earlier->previous) {
      if ((earlier->header->dwFlags & WHDR_ENDLOOP) != 0) return MMSYSERR_INVALPARAM;
      frames += earlier->frames;
      length += earlier->length;
      if ((earlier->header->dwFlags & WHDR_BEGINLOOP) != 0) {
        candidate = earlier;
        break;
      }
    }
    if (candidate == nullptr) return MMSYSERR_INVALPARAM;
  }
  if (frames == 0 || length == 0) return MMSYSERR_INVALPARAM;
  last.loopFrames = frames;
  last.loopLength = length;
  *begin = candidate;
  return MMSYSERR_NOERROR;
}

void MixingChannel::CloseLoop(MixBuffer& begin, MixBuffer& last) {
  const std::uint32_t extra = ExtraPasses(begin.header->dwLoops, last.loopLength);
  if (extra == 0) return;
  for (MixBuffer* buffer = &begin;; buffer = buffer->next) {
    GiveLoop(*buffer, begin, last, extra);
    buffer->end = buffer->start + buffer->length + last.loopLength * extra;
    if (buffer == &last) break;
  }
}

void MixingChannel::Append(MixBuffer& buffer, Frame play, Frame write) {
  buffer.previous = tail_;
  buffer.next = nullptr;
  buffer.queued = true;
  buffer.passesDone = 0;
  if (tail_ != nullptr) {
    buffer.start = tail_->end;
    tail_->next = &buffer;
  } else {
    scheduled_ = false;
    pauseOffset_ = 0;
    buffer.start = write == 0 ? 0 : device_.NewChannelStart(play, write);
    head_ = &buffer;
  }
  tail_ = &buffer;
  buffer.end = buffer.start + buffer.length;
}

// A channel paused part-way through its first buffer goes on from where it
// stopped: that much of the buffer lies before the start.
void MixingChannel::ScheduleAt(Frame start) {
  MoveTimeline(start - pauseOffset_);
  pauseOffset_ = 0;
  scheduled_ = true;
}

void MixingChannel::MoveTimeline(Frame headStart) {
  if (head_ != nullptr) Shift(head_, headStart - head_->start);
}

// Places the queue again from the head's start at the current step.
void MixingChannel::LayOut(Frame headStart) {
  Frame position = headStart;
  for (MixBuffer* buffer = head_; buffer != nullptr; buffer = buffer->next) {
    buffer->length = FramesToOutput(buffer->frames);
    buffer->start = position;
    if (buffer->looping() && buffer->loopBegin == buffer) {
      MixBuffer* last = buffer;
      Frame loopLength = 0;
      for (MixBuffer* member = buffer;; member = member->next) {
        loopLength += FramesToOutput(member->frames);
        if (member->closesLoop) {
          last = member;
          break;
        }
      }
      last->loopLength = loopLength;
      const std::uint32_t extra = ExtraPasses(buffer->header->dwLoops, loopLength);
      for (MixBuffer* member = buffer;; member = member->next) {
        const std::uint32_t memberDone = member->passesDone;
        GiveLoop(*member, *buffer, *last, extra);
        member->passesDone = std::min(memberDone, extra);
        if (member == last) break;
      }
    }
    buffer->end = buffer->start + buffer->length + (buffer->looping() ? buffer->loopLength * buffer->extraPasses : 0);
    position = buffer->looping() && !buffer->closesLoop ? buffer->start + buffer->length : buffer->end;
  }
}

// Where the position falls, in output frames from the head's start, once
// the queue is laid out at the current step; the queue is still laid out
// at the old step.
Frame MixingChannel::NewOffsetAt(Frame position, std::uint32_t oldStep) const {
  Frame offset = 0;
  for (const MixBuffer* buffer = head_; buffer != nullptr && position >= buffer->start; buffer = buffer->next) {
    offset += PassesBehind(*buffer, position) * FramesToOutput(buffer->frames);
    const Frame base = buffer->PassBase(position);
    if (position >= base && position < base + buffer->length) offset += MulDiv(position - base, step_, oldStep);
  }
  return offset;
}

MixBuffer* MixingChannel::Covering(Frame position) const {
  for (MixBuffer* buffer = head_; buffer != nullptr; buffer = buffer->next) {
    if (position < buffer->start) return buffer;
    if (position >= buffer->end) continue;
    const Frame base = buffer->PassBase(position);
    if (position >= base && position < base + buffer->length) return buffer;
  }
  return nullptr;
}

void MixingChannel::CountPasses(MixBuffer& buffer, std::uint32_t passes) {
  while (buffer.passesDone < passes) {
    ++buffer.passesDone;
    completed_ += buffer.frames;
    if ((flags_ & kMixShortMessages) == 0) Notify(kMixLoopPassMessage, reinterpret_cast<DWORD_PTR>(buffer.header));
  }
}

void MixingChannel::Complete(MixBuffer& buffer, bool countPasses) {
  if (countPasses) CountPasses(buffer, buffer.extraPasses);
  // The first buffer of a loop completes once its last pass is over; the
  // rest of the loop is in its last pass by then and plays on as plain
  // buffers, so nothing refers to the completed one.
  if (buffer.looping() && buffer.loopBegin == &buffer && !buffer.closesLoop) {
    for (MixBuffer* member = buffer.next; member != nullptr; member = member->next) {
      const bool last = member->closesLoop;
      if (countPasses) CountPasses(*member, member->extraPasses);
      member->start += member->loopLength * member->extraPasses;
      member->extraPasses = 0;
      member->loopBegin = nullptr;
      member->closesLoop = false;
      if (last) break;
    }
  }
  (buffer.previous != nullptr ? buffer.previous->next : head_) = buffer.next;
  (buffer.next != nullptr ? buffer.next->previous : tail_) = buffer.previous;
  buffer.next = buffer.previous = nullptr;
  buffer.queued = false;
  if (head_ == nullptr) scheduled_ = false;
  completed_ += buffer.frames;
  WAVEHDR* header = buffer.header;
  header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  Notify(WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
}

void MixingChannel::Advance(Frame play) {
  // A channel waiting for the remix has not sounded yet, however long the
  // wait: its buffers are not played by the time passing.
  if (paused_ || !scheduled_) return;
  Frame played = 0;
  for (MixBuffer* buffer = head_; buffer != nullptr;) {
    MixBuffer* next = buffer->next;
    if (play < buffer->start) break;
    if (play >= buffer->end) {
      Complete(*buffer, true);
    } else {
      // Earlier passes of a looping buffer count once each, however far
      // the play position moved since the last call.
      CountPasses(*buffer, std::min(PassesBehind(*buffer, play), buffer->extraPasses));
      const Frame base = buffer->PassBase(play);
      if (play >= base && play < base + buffer->length) played = OutputToFrames(play - base);
    }
    buffer = next;
  }
  position_ = completed_ + played;
}

std::optional<Frame> MixingChannel::NextBufferEvent(Frame play) const {
  if (head_ == nullptr || paused_ || !scheduled_) return std::nullopt;
  std::optional<Frame> next;
  for (const MixBuffer* buffer = head_; buffer != nullptr; buffer = buffer->next) {
    Frame at = buffer->end;
    const Frame firstEnd = buffer->start + buffer->length;
    if (buffer->looping() && play >= firstEnd) {
      const Frame passesOver = (play - firstEnd) / buffer->loopLength + 1;
      at = std::min(at, firstEnd + passesOver * buffer->loopLength);
    } else if (buffer->looping()) {
      at = firstEnd;
    }
    if (!next || at < *next) next = at;
    // A buffer that has not begun ends after those before it.
    if (buffer->start > play) break;
  }
  return next;
}

MMRESULT MixingChannel::Pause() {
  if (paused_) return MMSYSERR_NOERROR;
  OutputLock lock(device_.driver());
  paused_ = true;
  // A channel still waiting for the remix keeps the offset it was paused at
  // before; it has played nothing since.
  if (!scheduled_ && queued()) return MMSYSERR_NOERROR;
  pauseOffset_ = 0;
  if (scheduled_ && queued()) {
    Frame play = 0;
    Frame write = 0;
    device_.driver().GetOutputPosition(&play, &write);
    pauseOffset_ = std::max<Frame>(0, write - head_->start);
    device_.RenderFrom(head_->start);
  }
  return MMSYSERR_NOERROR;
}

MMRESULT MixingChannel::Restart() {
  if (!paused_) return MMSYSERR_NOERROR;
  OutputLock lock(device_.driver());
  paused_ = false;
  if (queued()) {
    if (RemixEnabled()) {
      Frame play = 0;
      Frame write = 0;
      device_.driver().GetOutputPosition(&play, &write);
      Frame start = write;
      if (pauseOffset_ == 0) start = write == 0 ? 0 : device_.NewChannelStart(play, write);
      ScheduleAt(start);
      device_.AddChannelData(*this, head_->start);
      device_.RenderOn();
    } else {
      // The pause offset waits with the channel, for the remix to apply.
      scheduled_ = false;
      device_.MarkRemixPending();
    }
  } else {
    pauseOffset_ = 0;
  }
  device_.driver().StartOutput();
  return MMSYSERR_NOERROR;
}

MMRESULT MixingChannel::Reset() {
  OutputLock lock(device_.driver());
  if (queued()) {
    const bool rendered = device_.mixedTo() > head_->start;
    while (head_ != nullptr) Complete(*head_, false);
    if (rendered) {
      if (RemixEnabled())
        device_.RenderFromWritePosition();
      else
        device_.MarkRemixPending();
    }
  }
  position_ = completed_ = 0;
  paused_ = false;
  scheduled_ = false;
  pauseOffset_ = 0;
  return MMSYSERR_NOERROR;
}

MMRESULT MixingChannel::BreakLoop() {
  OutputLock lock(device_.driver());
  Frame play = 0;
  Frame write = 0;
  device_.driver().GetOutputPosition(&play, &write);
  MixBuffer* current = Covering(write);
  if (current == nullptr || !current->looping() || write < current->start) return MMSYSERR_NOERROR;
  const Frame pass = (write - current->loopStart) / current->loopLength;
  if (pass >= current->extraPasses) return MMSYSERR_NOERROR;
  // The loop plays out its current pass and the queue goes on after it.
  MixBuffer* begin = current->loopBegin;
  Frame position = begin->loopStart + pass * begin->loopLength;
  MixBuffer* after = nullptr;
  for (MixBuffer* member = begin; member != nullptr; member = member->next) {
    const bool last = member->closesLoop;
    member->extraPasses = 0;
    member->loopBegin = nullptr;
    member->closesLoop = false;
    member->start = position;
    member->end = position + member->length;
    position = member->end;
    if (last) {
      after = member->next;
      break;
    }
  }
  if (after != nullptr) Shift(after, position - after->start);
  while (head_ != nullptr && head_->end <= play) Complete(*head_, false);
  device_.RenderFromWritePosition();
  return MMSYSERR_NOERROR;
}

}  // namespace vorlak::audio::mixer
