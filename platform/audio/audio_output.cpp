/*
 * Keeps each output's attached voices under its ranked mutex and mixes them into clamped 16-bit
 * stereo. Attach and Detach edit the list through the virtual ChangeVoices and then call
 * VoicesChanged outside the lock. Render sums every voice into a 32-bit accumulator, slice by
 * slice, before clamping.
 */
#include "audio/audio_output.h"

#include <algorithm>
#include <limits>

namespace platform::audio {
namespace {

// Mixing goes in slices so that the accumulator stays small.
constexpr std::uint32_t kSliceFrames = 4096;

std::int16_t Clamp(std::int32_t sample) {
  // Saturates rather than wraps: a summed 40000 becomes 32767 and -40000 becomes -32768.
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(sample, std::numeric_limits<std::int16_t>::min(),
                                                            std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

void AudioOutput::Attach(AudioVoice* voice) {
  const bool attached = ChangeVoices([voice](std::vector<AudioVoice*>& voices) {
    // Attaching a voice that is already there changes nothing and sends no VoicesChanged.
    if (std::find(voices.begin(), voices.end(), voice) != voices.end()) return false;
    voices.push_back(voice);
    return true;
  });
  if (attached) VoicesChanged();
}

void AudioOutput::Detach(AudioVoice* voice) {
  const bool detached = ChangeVoices([voice](std::vector<AudioVoice*>& voices) {
    const auto found = std::find(voices.begin(), voices.end(), voice);
    if (found == voices.end()) return false;
    voices.erase(found);
    return true;
  });
  if (detached) VoicesChanged();
}

bool AudioOutput::ChangeVoices(const VoiceChange& change) {
  std::lock_guard lock(mutex_);
  return change(voices_);
}

bool AudioOutput::HasVoices() {
  std::lock_guard lock(mutex_);
  return !voices_.empty();
}

bool AudioOutput::HasVoicesNeedingPacing() {
  std::lock_guard lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(), [](const AudioVoice* voice) { return voice->NeedsPacing(); });
}

void AudioOutput::Render(std::int16_t* out, std::uint32_t frames) {
  std::lock_guard lock(mutex_);
  const std::uint32_t rate = Rate();
  while (frames > 0) {
    const std::uint32_t slice = std::min(frames, kSliceFrames);
    // The accumulator is zeroed each slice because voices add into it; a 10000-frame request runs
    // as 4096, 4096 and 1808 frames.
    mix_.assign(std::size_t{slice} * 2, 0);
    for (AudioVoice* voice : voices_) voice->MixInto(mix_.data(), slice, rate);
    std::transform(mix_.begin(), mix_.end(), out, Clamp);
    out += std::size_t{slice} * 2;
    frames -= slice;
  }
}

}  // namespace platform::audio
