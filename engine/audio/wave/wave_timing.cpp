/*
 * Converts between milliseconds and frames through 16.16 fixed-point factors computed once per
 * rate, maps a frame count into a repeating loop body, and compares cue names without regard to
 * case. FramesFromMs and MsFromFrames only use the factors that ForRate set, so a clock for rate 0
 * turns every conversion into 0.
 */
#include "audio/wave/wave_timing.h"

#include <algorithm>
#include <cctype>

namespace vorlak::audio::wave {
namespace {

std::uint32_t Saturate(std::uint64_t value) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFFu)); }

}  // namespace

FrameClock FrameClock::ForRate(std::uint32_t rate) {
  FrameClock clock;
  if (rate == 0) return clock;
  // At 44100 Hz this is (44100 << 16) / 1000 = 2890137, and 1000 ms then gives (1000 * 2890137) >>
  // 16 = 44099 frames, since both steps truncate.
  clock.framesPerMs = Saturate((std::uint64_t{rate} << 16) / 1000);
  clock.msPerFrame = Saturate((std::uint64_t{1000} << 16) / rate);
  return clock;
}

std::uint32_t FrameClock::FramesFromMs(std::uint32_t ms) const {
  return Saturate((std::uint64_t{ms} * framesPerMs) >> 16);
}

std::uint32_t FrameClock::MsFromFrames(std::uint64_t frames) const {
  // Frames stay far below 2^40, so the product fits.
  return Saturate((std::min<std::uint64_t>(frames, 0xFFFFFFFFFFull) * msPerFrame) >> 16);
}

std::uint64_t LoopSpan::PassesBefore(std::uint64_t frame) const {
  // An empty span is checked first so that Length() is never a divisor; with start 100, end 300
  // and frame 750, there are 650 / 200 = 3 passes and Wrap gives 650 % 200 + 100 = 150.
  if (Empty() || frame < end) return 0;
  return (frame - start) / Length();
}

std::uint64_t LoopSpan::Wrap(std::uint64_t frame) const {
  if (Empty() || frame < end) return frame;
  return (frame - start) % Length() + start;
}

bool CueNameMatches(std::string_view cueName, const char* name, std::uint16_t length) {
  // The length check comes first, so name is read only up to length characters.
  if (name == nullptr || cueName.size() != length) return false;
  for (std::size_t i = 0; i < cueName.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(cueName[i])) != std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  }
  return true;
}

}  // namespace vorlak::audio::wave
