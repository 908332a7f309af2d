// A recording of what an output plays, as a 16-bit stereo WAV file: for
// listening to a run without a sound card. The header's sizes are brought
// up to date with every write, so the file is whole whenever the program
// stops, however it stops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/unique_fd.h"

namespace platform::audio {

class WavRecording {
 public:
  // A new file at the path (replacing one there); null when it cannot be made.
  static std::unique_ptr<WavRecording> Create(const char* path, std::uint32_t rate);

  // Interleaved stereo samples, at the rate the output now plays.
  void Append(const std::int16_t* samples, std::size_t count, std::uint32_t rate);

 private:
  explicit WavRecording(UniqueFd file) : file_(std::move(file)) {}
  bool WriteHeader(std::uint32_t rate);

  UniqueFd file_;
  std::uint32_t dataBytes_ = 0;
  bool failed_ = false;
};

// The recording the environment asks for (VELMOR_AUDIO_RECORDING names the
// file), or null.
std::unique_ptr<WavRecording> RecordingFromEnvironment(std::uint32_t rate);

}  // namespace platform::audio
