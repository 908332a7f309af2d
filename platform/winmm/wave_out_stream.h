// One open wave output: its queue of headers (with their loops), its played
// position, pause state and volume, mixed into the output it plays on.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "audio/audio_output.h"
#include "audio/pcm_mix.h"
#include "win/winmm.h"
#include "winmm/wave_out_notices.h"

namespace platform::winmm {

class WaveOutStream final : public audio::AudioVoice {
 public:
  struct Callback {
    LPWAVECALLBACK function = nullptr;  // null: no messages
    HWAVEOUT handle = nullptr;
    DWORD_PTR instance = 0;
  };

  WaveOutStream(const audio::PcmLayout& layout, const Callback& callback) : layout_(layout), callback_(callback) {}

  // Everything below runs with the output's lock held.

  // Queues a prepared header. A header that ends a loop finds the one that
  // begins it among the headers still queued (MMSYSERR_INVALPARAM when
  // there is none).
  MMRESULT Write(WAVEHDR* header);
  void Pause() { paused_ = true; }
  void Restart() { paused_ = false; }
  // Marks every queued header done, in order, and rewinds the position;
  // the WOM_DONE messages are returned for the caller to deliver.
  std::vector<WaveNotice> Reset();
  // The loop playing now ends with its current pass.
  void BreakLoop();

  bool HasQueued() const { return !queue_.empty(); }
  // Source frames played since the open or the last reset, loop passes included.
  std::uint64_t PlayedFrames() const { return played_; }
  const audio::PcmLayout& Layout() const { return layout_; }
  DWORD Volume() const { return volume_; }
  void SetVolume(DWORD volume);

  void MixInto(std::int32_t* mix, std::uint32_t frames, std::uint32_t outputRate) override;

  WaveNotice NoticeOf(UINT message, DWORD_PTR param1 = 0) const {
    return {callback_.function, callback_.handle, message, callback_.instance, param1};
  }

 private:
  struct Queued {
    WAVEHDR* header;
    std::uint64_t serial;
    bool inLoop = false;            // between a begin-loop and its end-loop header, both included
    std::uint64_t loopBegin = 0;    // serial of the loop's first header
    std::uint32_t extraPasses = 0;  // on a loop's first header: passes still to come after this one
  };
  class Reader;

  std::size_t IndexOf(std::uint64_t serial) const { return static_cast<std::size_t>(serial - queue_.front().serial); }
  std::uint32_t FramesOf(const WAVEHDR& header) const { return header.dwBufferLength / layout_.blockAlign; }
  // Where playing goes after the end of the current header: back to its
  // loop's start, on in the loop, or on past finished headers.
  void PassHeaderEnd();
  void CompleteThrough(std::size_t index);
  std::size_t FollowingIndex() const;

  audio::PcmLayout layout_;
  Callback callback_;
  std::deque<Queued> queue_;
  std::uint64_t nextSerial_ = 1;
  std::size_t current_ = 0;   // the header playing (earlier ones wait for their loop to end)
  std::uint32_t offset_ = 0;  // bytes into it
  std::uint64_t played_ = 0;
  std::uint32_t phase_ = 0;
  bool paused_ = false;
  DWORD volume_ = 0xFFFFFFFF;
  audio::Gain gain_;
};

}  // namespace platform::winmm
