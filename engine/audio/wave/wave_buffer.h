// One piece of a wave object's sound queued on its mixer channel: the header
// the channel plays, the frames it covers, and the decoder state at its end.
// Each buffer is one memory-manager pointer block (the record, the state
// copy, then the samples), so that the output thread reading it never meets
// a moved or paged-out block.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/container/wave_container.h"
#include "win/winmm.h"

namespace vorlak::audio::wave {

struct WaveBuffer {
  std::uint32_t startFrame = 0;
  std::uint32_t frames = 0;
  const container::WaveCue* cue = nullptr;  // reached where the buffer ends, or null
  std::uint8_t* data = nullptr;         // own samples, null for a buffer over the head
  std::uint32_t capacityFrames = 0;
  std::uint32_t capacityBytes = 0;
  bool queued = false;
  std::atomic<bool> done{false};  // set by the channel's thread
  bool completed = false;         // its completion has run on the main thread
  bool keep = false;              // starts the loop: kept for the next pass
  WAVEHDR header{};               // dwUser: this buffer
  std::uint8_t* state = nullptr;  // the decoder state at the buffer's end

  std::uint32_t EndFrame() const { return startFrame + frames; }
};

struct WaveBufferDelete {
  void operator()(WaveBuffer* buffer) const;
};
using WaveBufferPtr = std::unique_ptr<WaveBuffer, WaveBufferDelete>;

// Room for capacityFrames frames of blockAlign bytes and stateSize bytes of
// decoder state; null when memory runs out.
WaveBufferPtr NewWaveBuffer(std::uint32_t capacityFrames, std::uint16_t blockAlign, std::uint16_t stateSize);

}  // namespace vorlak::audio::wave
