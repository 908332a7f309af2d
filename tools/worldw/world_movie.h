// Movies of a sample world: pictures drawn like card pictures, each shown
// for a number of frames, and an optional tone, written by the movie writer
// as a movie-atom file (24-bit 'raw ' frames, 16-bit 'twos' sound) or an
// AVI file (24-bit DIB frames, 16-bit PCM); or an MPEG-1 system stream
// encoded while the program is built, taken as it is.
//
// The game opens a movie from its tMOV resource where the resource lies in
// its archive file, and a movie-atom file names its samples by their
// offset in the file it lies in: its bytes depend on that place.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "card_picture.h"
#include "word_writer.h"

namespace worldw {

enum class MovieForm { kMovieAtoms, kAvi, kMpeg };

struct MovieTone {
  std::uint16_t hertz = 440;
  std::uint16_t rate = 11025;  // samples per second, 16-bit mono
  std::int16_t volume = 8000;  // peak
};

struct MovieFrame {
  Picture16 picture;
  std::uint16_t count = 1;  // frames it is shown for
};

struct MovieSpec {
  MovieForm form = MovieForm::kMovieAtoms;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t framesPerSecond = 10;
  std::vector<MovieFrame> frames;
  std::optional<MovieTone> tone;  // as long as the pictures
  Bytes stream;                   // kMpeg: the system stream, pictures and sound in it
};

inline constexpr std::uint32_t kMovieTimeScale = 600;

// The frames shown, each picture counted as often as it is shown.
std::uint32_t ShownFrames(const MovieSpec& movie);
// The movie's length in 1/600 s.
std::uint32_t MovieDuration(const MovieSpec& movie);
// A frame as the movie of that form stores it: 'raw ' rows top first in
// red, green, blue, or DIB rows bottom first in blue, green, red, padded.
Bytes StoredFrame(const Picture16& picture, MovieForm form);
// The tone as the movie of that form stores it: 16-bit mono samples,
// big-endian in movie-atom files, little-endian in AVI files.
Bytes StoredSound(const MovieSpec& movie);

// The movie file for a resource whose data starts at offsetInFile of its
// archive file (0 for a file of its own).
Bytes EncodeWorldMovie(const MovieSpec& movie, std::uint32_t offsetInFile);

}  // namespace worldw
