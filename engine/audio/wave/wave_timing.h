// The arithmetic of a wave object's time line: milliseconds and frames in
// 16.16 fixed point, where a looping channel's sample count lies in the
// sound, and cue names as callers ask for them.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorlak::audio::wave {

// Frames per millisecond and milliseconds per frame of a rate, 16.16.
struct FrameClock {
  std::uint32_t framesPerMs = 0;
  std::uint32_t msPerFrame = 0;

  static FrameClock ForRate(std::uint32_t rate);
  // Widened, so that no millisecond or frame count can overflow on the way;
  // results past 32 bits saturate.
  std::uint32_t FramesFromMs(std::uint32_t ms) const;
  std::uint32_t MsFromFrames(std::uint64_t frames) const;
};

// A loop body [start, end) of a sound; empty when end <= start, which no
// loop maths may divide by.
struct LoopSpan {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint32_t Length() const { return end > start ? end - start : 0; }
  bool Empty() const { return Length() == 0; }
  // Whole passes of the body between its start and frame (0 before the end).
  std::uint64_t PassesBefore(std::uint64_t frame) const;
  // The frame of the sound that a channel count past the start plays, with
  // the body repeating.
  std::uint64_t Wrap(std::uint64_t frame) const;
};

// Whether a cue's name is the name asked for: the same length and the same
// letters in any case. Neither name is read past its own length.
bool CueNameMatches(std::string_view cueName, const char* name, std::uint16_t length);

// Whether the OS clock has reached a deadline, across its 32-bit wrap.
inline bool ClockReached(std::uint32_t now, std::uint32_t deadline) {
  return static_cast<std::int32_t>(now - deadline) >= 0;
}

}  // namespace vorlak::audio::wave
