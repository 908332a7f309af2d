// Reading a movie-atom file's movie atom: the movie header, colour table and
// user data, and one candidate track per media kind (every sound track),
// each track's atom copied into memory for its media loader.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/moviefile/movie_data.h"
#include "core/moviefile/track_selection.h"

namespace movielib::core::moviefile {

struct MovieHeaderFields {
  std::int32_t timeScale = 0;
  std::int32_t duration = 0;
  std::int32_t preferredRate = 0;     // 16.16
  std::int16_t preferredVolume = 0;   // 256 = full
  std::uint32_t creationTime = 0;     // seconds since 31 December 1899, less an hour
  std::uint32_t modificationTime = 0;
  std::int32_t posterTime = 0;
  std::int32_t selectionStart = 0;
  std::int32_t selectionDuration = 0;
  std::int32_t currentTime = 0;
  std::array<std::int32_t, 9> matrix{};
};

// Movie headers count seconds from 1904; the library's times count from the
// last day of 1899 (1461 days more) less an hour for daylight saving.
inline constexpr std::uint32_t kMovieTimeShift = 126230400 - 3600;

struct MovieAtomContents {
  std::uint32_t fileSize = 0;  // of the file the movie and its samples lie in
  bool hasHeader = false;
  MovieHeaderFields header;
  // The movie's colour table as the imaging code reads one: id, seed, flags,
  // last index (10 bytes), then 8-byte entries; empty without 'ctab'.
  std::vector<std::uint8_t> colourTable;
  bool hasUserData = false;
  std::uint32_t userDataOffset = 0;  // of the 'udta' atom's header
  std::uint32_t userDataSize = 0;    // header included
  std::optional<TrackCandidate> video, text, sprite, mpeg, music;
  std::vector<TrackCandidate> sounds;  // in file order
  bool skippedTrack = false;           // a track was dropped: its data lies elsewhere
};

// The most colours a movie's table keeps.
inline constexpr std::uint32_t kMaxMovieColours = 256;

// 0; -2010 when fewer than 8 bytes follow the offset or no track was kept
// (-2012 when one was dropped for its data lying elsewhere); -2048 when the
// movie atom cannot be walked; the source's error when its size cannot be
// had.
std::int16_t ReadMovieAtoms(MovieData& data, std::uint32_t offset, const SelectionPreferences& preferences,
                            MovieAtomContents* contents);

// The colour-table block for a 'ctab' atom's data: only the colours the
// atom holds after its own 8-byte header, no more than its stored count
// names, at most kMaxMovieColours.
std::vector<std::uint8_t> MovieColourTableBlock(std::span<const std::uint8_t> ctab);

}  // namespace movielib::core::moviefile
