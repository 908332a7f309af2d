/*
 * Reads the volume divisor from section MovieSettings, keeping the default unless the read
 * succeeds with at least 1.
 */
#include "movies/movie_settings.h"

#include "settings/ini_file.h"

namespace game {

MovieSettings ReadMovieSettings(const AIniFile& settings) {
  MovieSettings result;
  std::int32_t value = 0;
  if (settings.ReadInt("MovieSettings", "VolumeDivisorWin", &value) == 0 && value >= 1) {
    result.volumeDivisor = static_cast<std::uint32_t>(value);
  }
  return result;
}

}  // namespace game
