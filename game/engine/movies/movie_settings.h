// The movie manager's settings from velmor.ini, section "MovieSettings".
#pragma once

#include <cstdint>

namespace game {

class AIniFile;

struct MovieSettings {
  // A movie's volume times 65535 / divisor is what the movie layer gets.
  std::uint32_t volumeDivisor = 256;
};

// A missing key keeps the default; so does a divisor of 0 (it would divide
// by zero) or one below 0.
MovieSettings ReadMovieSettings(const AIniFile& settings);

}  // namespace game
