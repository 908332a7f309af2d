#include "audio/audio_output.h"

#include <algorithm>
#include <limits>

namespace platform::audio {
namespace {

// Mixing goes in slices so that the accumulator stays small.
constexpr std::uint32_t kSliceFrames = 4096;

std::int16_t Clamp(std::int32_t sample) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(sample, std::numeric_limits<std::int16_t>::min(),
                                                            std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

void AudioOutput::Attach(AudioVoice* voice) {
  // The time already due is mixed without the newcomer: it is heard from now.
  Settle();
  {
    std::lock_guard lock(mutex_);
    if (std::find(voices_.begin(), voices_.end(), voice) != voices_.end()) return;
    voices_.push_back(voice);
  }
  VoicesChanged();
}

void AudioOutput::Detach(AudioVoice* voice) {
  // The voice is heard up to now, and not after.
  Settle();
  {
    std::lock_guard lock(mutex_);
    const auto found = std::find(voices_.begin(), voices_.end(), voice);
    if (found == voices_.end()) return;
    voices_.erase(found);
  }
  VoicesChanged();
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
    mix_.assign(std::size_t{slice} * 2, 0);
    for (AudioVoice* voice : voices_) voice->MixInto(mix_.data(), slice, rate);
    std::transform(mix_.begin(), mix_.end(), out, Clamp);
    out += std::size_t{slice} * 2;
    frames -= slice;
  }
}

}  // namespace platform::audio
