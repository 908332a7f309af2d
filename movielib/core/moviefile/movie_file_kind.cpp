/*
 * Sorts a movie file by its first 12 bytes and dispatches it to one of three readers. A failed
 * MPEG read or an unrecognised head falls back to the movie-atom reader.
 */
#include "core/moviefile/movie_file_kind.h"

#include <array>
#include <cstring>

#include "core/moviefile/four_cc.h"
#include "core/moviefile/movie_file_errors.h"

namespace movielib::core::moviefile {

MovieFileKind RecognizeMovieFile(std::span<const std::uint8_t, 12> head) {
  // The checks run in this order. A head with 'mdat' at byte 4 is movie atoms even when it begins
  // with a pack start code.
  if (std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "AVI ", 4) == 0)
    return MovieFileKind::kAvi;
  if (std::memcmp(head.data() + 4, "mdat", 4) == 0) return MovieFileKind::kMovieAtoms;
  if (platform::LoadBigEndianU32(head.data()) == 0x000001BA) return MovieFileKind::kMpegSystem;
  return MovieFileKind::kUnknown;
}

std::int16_t ReadMovieFile(MovieData& data, std::uint32_t offset, MovieFileReaders& readers) {
  std::array<std::uint8_t, 12> head{};
  // The head is read at the given offset, not at 0. A file too short for 12 bytes there ends with
  // the source's error before any reader runs.
  if (const std::int16_t error = data.Read(offset, head.data(), head.size()); error != 0) return error;
  switch (RecognizeMovieFile(head)) {
    case MovieFileKind::kAvi:
      return readers.ReadAVIMovie(offset);
    case MovieFileKind::kMovieAtoms:
      return readers.ReadMoovMovie(offset);
    case MovieFileKind::kMpegSystem: {
      const std::int16_t error = readers.ReadMPEGMovie(offset);
      if (error == 0) return 0;
      // At offset 0 the atom reader's own error is returned. The unknown case below turns any
      // failure into kNotAMovie instead.
      if (offset == 0 || platform::LoadBigEndianU32(head.data() + 4) == FourCC("moov"))
        return readers.ReadMoovMovie(offset);
      return kNotAMovie;
    }
    case MovieFileKind::kUnknown:
      return readers.ReadMoovMovie(offset) == 0 ? 0 : kNotAMovie;
  }
  // Reached only for a value outside the enum's four kinds.
  return kNotAMovie;
}

}  // namespace movielib::core::moviefile
