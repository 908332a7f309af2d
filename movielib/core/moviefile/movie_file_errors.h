// The movie library's errors that reading a movie file gives.
#pragma once

#include <cstdint>

namespace movielib::core::moviefile {

inline constexpr std::int16_t kNoMemory = -108;
inline constexpr std::int16_t kCannotOpenFile = -2000;
inline constexpr std::int16_t kNotAMovie = -2010;
inline constexpr std::int16_t kDataElsewhere = -2012;
inline constexpr std::int16_t kNotAClient = -2020;
inline constexpr std::int16_t kBadMovieAtoms = -2048;
// MPEG system streams: a stream that cannot be scanned, bad bounds.
inline constexpr std::int16_t kBadStream = -2008;
inline constexpr std::int16_t kBadStreamBounds = -2009;

}  // namespace movielib::core::moviefile
