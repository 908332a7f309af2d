// Recognising a movie file from its first 12 bytes and handing it to the
// reader of its kind, with the fallbacks between them.
#pragma once

#include <cstdint>
#include <span>

#include "core/moviefile/movie_data.h"

namespace movielib::core::moviefile {

enum class MovieFileKind { kAvi, kMovieAtoms, kMpegSystem, kUnknown };

// RIFF...AVI, ....mdat, an MPEG pack start code, or none of them.
MovieFileKind RecognizeMovieFile(std::span<const std::uint8_t, 12> head);

// The three readers, each reading the movie whose data starts at the offset.
class MovieFileReaders {
 public:
  virtual ~MovieFileReaders() = default;
  virtual std::int16_t ReadMoovMovie(std::uint32_t offset) = 0;
  virtual std::int16_t ReadAVIMovie(std::uint32_t offset) = 0;
  virtual std::int16_t ReadMPEGMovie(std::uint32_t offset) = 0;
};

// Reads the 12 bytes at the offset (their read error is returned) and calls
// the reader of the file's kind. A stream that starts like MPEG but is not
// one is tried as a movie-atom file when it starts the file or its first
// atom is 'moov' (a 442-byte movie atom's size reads as a pack start code);
// otherwise it is no movie (-2010). A file of no known kind is tried as a
// movie-atom file, and any failure of that is -2010.
std::int16_t ReadMovieFile(MovieData& data, std::uint32_t offset, MovieFileReaders& readers);

}  // namespace movielib::core::moviefile
