/*
 * Samples a sine starting at phase zero at the given frequency and sample rate, scaled by peak and
 * truncated toward zero to 16 bits.
 */
#include "sine_tone.h"

#include <cmath>
#include <numbers>

namespace worldw {

std::vector<std::int16_t> SineTone(double hertz, std::uint32_t rate, std::size_t frames, double peak) {
  std::vector<std::int16_t> samples(frames);
  for (std::size_t i = 0; i < frames; ++i)
    samples[i] = static_cast<std::int16_t>(peak * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / rate));
  return samples;
}

}  // namespace worldw
