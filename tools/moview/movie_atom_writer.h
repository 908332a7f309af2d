// Writes movie-atom files: a 'moov' movie atom with its tracks (header, media
// header and handler, data reference, sample descriptions, sample tables,
// edit lists, load settings), the movie's colour table and user data, and
// an 'mdat' atom holding every track's samples in chunks, interleaved by
// time the way players lay files out for reading from slow discs.
//
// The writer writes what it is told, also where that makes a bad movie: a
// description may claim a size it does not have, a track may give another
// media duration than its samples add up to, extra atoms may be put
// anywhere. Tests and fuzz seeds rely on that.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "byte_writer.h"

namespace moview {

using Matrix = std::array<std::int32_t, 9>;  // a b u c d v tx ty w (16.16 and 2.30)
inline constexpr Matrix kIdentity{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};

// An atom of any type, written as given (size = 8 + payload).
struct RawAtom {
  std::string type;
  Bytes payload;
};
Bytes AtomBytes(const std::string& type, const Bytes& payload);

struct Edit {
  std::uint32_t duration = 0;  // movie time units
  std::int32_t mediaTime = 0;  // -1: an empty edit
  std::int32_t rate = 0x10000;
};

struct Sample {
  Bytes data;
  std::uint32_t duration = 1;  // media time units
  bool sync = true;
  std::uint16_t description = 1;  // 1-based index into the track's descriptions
};

// Sound: every sample frame is one sample of the track (the sample table's
// uniform size is 1, as movie files store such sound). Uncompressed sound
// stores each frame on its own; packed sound ('ima4') stores packets of
// several frames, which chunks never split.
struct SoundSamples {
  Bytes pcm;                       // interleaved frames (or packets), as they are stored
  std::uint16_t frameBytes = 1;    // channels x bytes per sample; for packed sound, bytes per packet
  std::uint32_t framesPerChunk = 2048;  // a multiple of framesPerPacket
  std::uint32_t framesPerPacket = 1;
};

struct Track {
  std::string kind = "vide";  // the handler's subtype: vide soun text MPEG musi sprt, or anything
  std::uint32_t id = 1;
  std::uint32_t flags = 0x3;  // 0x1 enabled, 0x2 in the movie
  std::int16_t layer = 0;
  std::int16_t alternateGroup = 0;
  std::uint16_t volume = 0x100;
  std::int32_t width = 0;   // 16.16
  std::int32_t height = 0;  // 16.16
  Matrix matrix = kIdentity;
  std::uint32_t timeScale = 600;
  std::uint16_t language = 0;
  std::uint16_t quality = 0;
  // Whole sample-description entries from the helpers below (each begins
  // with its own size).
  std::vector<Bytes> descriptions;
  std::vector<Sample> samples;  // used unless `sound` is set
  std::optional<SoundSamples> sound;
  std::uint32_t samplesPerChunk = 1;  // a chunk also ends where the description changes
  std::optional<std::vector<Edit>> edits;
  std::optional<Bytes> load;              // 'load' payload (16 bytes for a real one)
  bool dataInThisFile = true;             // the 'dref' entry's self-reference flag
  std::string dataReferenceType = "alis"; // the 'dref' entry's type ('url ' in files of today)
  bool writeDataReference = true;         // without it the track has no 'dref'
  std::optional<std::uint32_t> mediaDuration;  // default: the samples' durations added up
  std::optional<std::uint32_t> trackDuration;  // default: the edits', else the media's in movie units
  bool writeSyncTable = false;            // 'stss' is also written when any sample is not sync
  std::vector<RawAtom> extraTrackAtoms;   // appended inside 'trak'
  std::vector<RawAtom> extraTableAtoms;   // appended inside 'stbl'
};

struct UserDataItem {
  std::string type;
  Bytes data;
};

struct ColourEntry {
  std::uint16_t value = 0;
  std::uint16_t red = 0;
  std::uint16_t green = 0;
  std::uint16_t blue = 0;
};

struct Movie {
  std::uint32_t timeScale = 600;
  std::optional<std::uint32_t> duration;  // default: the longest track
  std::int32_t preferredRate = 0x10000;
  std::uint16_t preferredVolume = 0x100;
  std::uint32_t creationTime = 0;  // seconds since 1 January 1904
  std::uint32_t modificationTime = 0;
  std::uint32_t posterTime = 0;
  std::uint32_t selectionTime = 0;
  std::uint32_t selectionDuration = 0;
  std::uint32_t currentTime = 0;
  Matrix matrix = kIdentity;
  std::vector<Track> tracks;
  std::optional<std::vector<ColourEntry>> colourTable;
  std::optional<std::vector<UserDataItem>> userData;
  std::vector<RawAtom> extraMovieAtoms;  // appended inside 'moov'

  bool movieAtomFirst = false;  // 'moov' before 'mdat' (else after it)
  Bytes leading;                // bytes before the movie (an enclosing file's)
  std::vector<RawAtom> extraTopAtoms;  // after the two atoms
};

// An 86-byte image description (the colour table follows it when given).
Bytes ImageDescription(const std::string& codec, std::uint16_t width, std::uint16_t height, std::uint16_t depth,
                       const std::string& name = "", const std::optional<std::vector<ColourEntry>>& colours = {});
// A 36-byte sound description.
Bytes SoundDescription(const std::string& format, std::uint16_t channels, std::uint16_t bits,
                       std::uint32_t rate);
// Any other description: size, format, six reserved bytes, data reference
// index 1, then the body.
Bytes PlainDescription(const std::string& format, const Bytes& body);
// A colour table as movies store it: seed, flags, last index, entries.
Bytes ColourTableBytes(const std::vector<ColourEntry>& colours);

// The whole file. Chunk offsets count from the start of what is written
// (the leading bytes included) plus offsetBase, for a movie that will sit
// at offsetBase inside a larger file.
Bytes WriteMovieAtomFile(const Movie& movie, std::uint32_t offsetBase = 0);

}  // namespace moview
