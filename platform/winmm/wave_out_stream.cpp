/*
 * Plays a wave stream's queue of headers. Write links the headers of a loop, the Reader walks
 * frames for the mixer, and PassHeaderEnd decides where playing goes at the end of each header.
 * Headers leave the front of the queue only when the header at current_ ends outside a loop or on
 * its loop's last pass, so a loop's earlier headers stay queued through every pass.
 * CompleteThrough then marks them done and posts WOM_DONE in queue order. Loop links are serials
 * rather than indices, since indices shift whenever the front is popped.
 */
#include "winmm/wave_out_stream.h"

namespace platform::winmm {

// The stream as the mixing sees it: a run of frames through headers and loops.
class WaveOutStream::Reader {
 public:
  explicit Reader(WaveOutStream& stream) : s_(stream) {}

  bool AtFrame() {
    while (s_.current_ < s_.queue_.size()) {
      // A header shorter than one block, or one whose remaining bytes hold less than a whole
      // frame, is passed over, so a trailing partial frame is never read.
      if (s_.offset_ + s_.layout_.blockAlign <= s_.queue_[s_.current_].header->dwBufferLength) return true;
      s_.PassHeaderEnd();
    }
    return false;
  }

  audio::StereoSample Current() const {
    return FrameAt(*s_.queue_[s_.current_].header, s_.offset_);
  }

  // Gives the frame after the current one, for interpolation: the next frame in this header, else
  // the first frame of the header that plays next (the loop start when a pass is still to come),
  // else the current frame repeated.
  audio::StereoSample Following() const {
    const WAVEHDR& header = *s_.queue_[s_.current_].header;
    const std::uint32_t next = s_.offset_ + s_.layout_.blockAlign;
    if (next + s_.layout_.blockAlign <= header.dwBufferLength) return FrameAt(header, next);
    const std::size_t index = s_.FollowingIndex();
    if (index < s_.queue_.size() && s_.queue_[index].header->dwBufferLength >= s_.layout_.blockAlign) {
      return FrameAt(*s_.queue_[index].header, 0);
    }
    return Current();
  }

  // A header is done as soon as its last frame has played, not when the
  // next mix looks past it.
  void Advance() {
    s_.offset_ += s_.layout_.blockAlign;
    ++s_.played_;
    AtFrame();
  }

 private:
  audio::StereoSample FrameAt(const WAVEHDR& header, std::uint32_t offset) const {
    return audio::ReadFrame(reinterpret_cast<const std::uint8_t*>(header.lpData) + offset, s_.layout_);
  }

  WaveOutStream& s_;
};

MMRESULT WaveOutStream::Write(WAVEHDR* header) {
  if ((header->dwFlags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
  if ((header->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
  Queued entry{header, nextSerial_++};
  if ((header->dwFlags & WHDR_ENDLOOP) != 0) {
    // The loop's first header: this one, or the nearest earlier begin-loop
    // header not already inside a closed loop.
    std::size_t begin = queue_.size();
    if ((header->dwFlags & WHDR_BEGINLOOP) == 0) {
      bool found = false;
      // Searches from the newest header back down to current_, and stops at the first header that
      // already belongs to a closed loop.
      for (std::size_t i = queue_.size(); i-- > current_;) {
        if (queue_[i].inLoop) break;
        if ((queue_[i].header->dwFlags & WHDR_BEGINLOOP) != 0) {
          begin = i;
          found = true;
          break;
        }
      }
      if (!found) return MMSYSERR_INVALPARAM;
    }
    std::uint64_t loopFrames = FramesOf(*header);
    for (std::size_t i = begin; i < queue_.size(); ++i) loopFrames += FramesOf(*queue_[i].header);
    const DWORD loops = begin < queue_.size() ? queue_[begin].header->dwLoops : header->dwLoops;
    // A loop without a whole frame would spin without playing anything.
    const std::uint32_t extra = loopFrames == 0 || loops <= 1 ? 0 : loops - 1;
    entry.inLoop = true;
    entry.loopBegin = begin < queue_.size() ? queue_[begin].serial : entry.serial;
    for (std::size_t i = begin; i < queue_.size(); ++i) {
      queue_[i].inLoop = true;
      queue_[i].loopBegin = entry.loopBegin;
    }
    if (begin < queue_.size()) {
      queue_[begin].extraPasses = extra;
    } else {
      entry.extraPasses = extra;
    }
  }
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  queue_.push_back(entry);
  return MMSYSERR_NOERROR;
}

std::size_t WaveOutStream::FollowingIndex() const {
  const Queued& entry = queue_[current_];
  if (entry.inLoop && (entry.header->dwFlags & WHDR_ENDLOOP) != 0 &&
      queue_[IndexOf(entry.loopBegin)].extraPasses > 0) {
    return IndexOf(entry.loopBegin);
  }
  return current_ + 1;
}

void WaveOutStream::PassHeaderEnd() {
  const Queued& entry = queue_[current_];
  offset_ = 0;
  if (entry.inLoop && (entry.header->dwFlags & WHDR_ENDLOOP) == 0) {
    ++current_;  // its loop's end is queued after it
    return;
  }
  if (entry.inLoop) {
    Queued& begin = queue_[IndexOf(entry.loopBegin)];
    if (begin.extraPasses > 0) {
      --begin.extraPasses;
      current_ = IndexOf(entry.loopBegin);
      return;
    }
  }
  CompleteThrough(current_);
  // Completing pops every header through current_, so the next header to play is now at the front.
  current_ = 0;
}

void WaveOutStream::CompleteThrough(std::size_t index) {
  for (std::size_t i = 0; i <= index; ++i) {
    WAVEHDR* header = queue_.front().header;
    queue_.pop_front();
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    PostWaveNotice(NoticeOf(WOM_DONE, reinterpret_cast<DWORD_PTR>(header)));
  }
}

std::vector<WaveNotice> WaveOutStream::Reset() {
  std::vector<WaveNotice> notices;
  for (const Queued& entry : queue_) {
    // Unlike CompleteThrough, the notices are returned rather than posted, so the caller can
    // deliver them before the headers may be freed.
    entry.header->dwFlags = (entry.header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    notices.push_back(NoticeOf(WOM_DONE, reinterpret_cast<DWORD_PTR>(entry.header)));
  }
  queue_.clear();
  current_ = 0;
  offset_ = 0;
  played_ = 0;
  phase_ = 0;
  return notices;
}

void WaveOutStream::BreakLoop() {
  if (current_ < queue_.size() && queue_[current_].inLoop) {
    queue_[IndexOf(queue_[current_].loopBegin)].extraPasses = 0;
  }
}

void WaveOutStream::SetVolume(DWORD volume) {
  volume_ = volume;
  // Maps 0..0xFFFF onto 0..0x10000: 0xFFFF gives 0x10000 and 0x8000 gives 0x8001. The tests show
  // the low word as the left channel and the high word as the right.
  const auto gainOf = [](DWORD level) { return static_cast<std::int32_t>(level + (level >> 15)); };
  gain_ = {gainOf(volume & 0xFFFF), gainOf(volume >> 16)};
}

void WaveOutStream::MixInto(std::int32_t* mix, std::uint32_t frames, std::uint32_t outputRate) {
  // A paused stream adds nothing, so its position and phase stand still.
  if (paused_) return;
  Reader reader(*this);
  // phase_ is kept between calls and zeroed by Reset.
  audio::MixResampled(reader, mix, frames, layout_.rate, outputRate, phase_, gain_);
}

}  // namespace platform::winmm
