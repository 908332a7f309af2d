// What the sound tests measure in frames the null device played: the
// loudness of a stretch and its strongest frequency. Header only.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::test_hooks::tone {

// The left channel of interleaved stereo frames [first, first + count).
inline std::vector<double> LeftChannel(const std::vector<std::int16_t>& stereo, std::size_t first, std::size_t count) {
  std::vector<double> left;
  for (std::size_t frame = first; frame < first + count && 2 * frame < stereo.size(); ++frame) {
    left.push_back(stereo[2 * frame]);
  }
  return left;
}

inline double Rms(const std::vector<double>& samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (const double sample : samples) sum += sample * sample;
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

// The power of one frequency (Goertzel).
inline double PowerAt(const std::vector<double>& samples, double hz, double rate) {
  const double coefficient = 2 * std::cos(2 * M_PI * hz / rate);
  double previous = 0;
  double beforePrevious = 0;
  for (const double sample : samples) {
    const double current = sample + coefficient * previous - beforePrevious;
    beforePrevious = previous;
    previous = current;
  }
  return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

// The strongest frequency between low and high Hz, in steps of 1 Hz.
inline double StrongestFrequency(const std::vector<double>& samples, double rate, double low, double high) {
  double best = low;
  double bestPower = -1;
  for (double hz = low; hz <= high; hz += 1) {
    const double power = PowerAt(samples, hz, rate);
    if (power > bestPower) {
      bestPower = power;
      best = hz;
    }
  }
  return best;
}

// The first frame whose left sample's magnitude reaches `threshold`, or
// the frame count when none does.
inline std::size_t FirstLoudFrame(const std::vector<std::int16_t>& stereo, int threshold) {
  for (std::size_t frame = 0; 2 * frame < stereo.size(); ++frame) {
    if (std::abs(stereo[2 * frame]) >= threshold) return frame;
  }
  return stereo.size() / 2;
}

}  // namespace platform::test_hooks::tone
