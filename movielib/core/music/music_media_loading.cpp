// Loading a music track: its tables into a sample table in media time, its
// edits, the description's fields and the parts its header binds.
#include <algorithm>
#include <new>

#include "core/moviefile/atom_walk.h"
#include "core/moviefile/four_cc.h"
#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/track_tables.h"
#include "media/media_loaders.h"
#include "movie/movie_record.h"
#include "music/music_media.h"
#include "platform/byte_fields.h"

namespace cincore {
namespace {

namespace mf = movielib::core::moviefile;

constexpr std::int32_t kMissingAtom = -2010;
constexpr std::int32_t kNoMemory = -108;
constexpr std::size_t kTkhdDuration = 20;
constexpr std::size_t kDescriptionHeader = 20;  // size, format, reserved, reference index, flags
// More samples than a table of this many rows cannot be a real track.
constexpr std::uint32_t kMostSamples = 1u << 24;

std::uint32_t U32(mf::AtomData atom, std::size_t at) { return platform::LoadBigEndianU32(&atom[at]); }

// The table's count, when its rows of `rowBytes` after `header` bytes fit the atom.
bool Rows(mf::AtomData atom, std::size_t header, std::size_t rowBytes, std::uint32_t& count) {
  if (atom.size() < header) return false;
  count = U32(atom, header - 4);
  return count <= (atom.size() - header) / rowBytes;
}

// A sample larger than the file its track lies in (fileSize bytes) cannot
// be there: the table is refused before any such sample is read, so a few
// bytes claiming a sample of gigabytes cost nothing.
std::int32_t BuildSamples(const mf::TrackTables& t, std::uint32_t fileSize, MusicMedia& medium) {
  std::uint32_t times = 0, chunks = 0, offsets = 0;
  if (t.stsz.size() < 12 || !Rows(t.stts, 8, 8, times) || !Rows(t.stsc, 8, 12, chunks) || !Rows(t.stco, 8, 4, offsets))
    return kMissingAtom;
  const std::uint32_t uniformSize = U32(t.stsz, 4);
  const std::uint32_t count = U32(t.stsz, 8);
  if (count > kMostSamples || (uniformSize == 0 && count > (t.stsz.size() - 12) / 4)) return kMissingAtom;
  std::vector<MusicSample> samples;
  try {
    samples.resize(count);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  std::uint32_t timeEntry = 0, timeLeft = times > 0 ? U32(t.stts, 8) : 0;
  std::uint32_t chunkEntry = 0, chunk = 0, inChunk = 0;
  std::uint32_t offsetInChunk = 0;
  std::int64_t start = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    while (timeLeft == 0 && timeEntry + 1 < times) timeLeft = U32(t.stts, 8 + 8 * ++timeEntry);
    if (timeLeft == 0 || chunk >= offsets || chunks == 0) return kMissingAtom;  // not every sample placed
    --timeLeft;
    MusicSample& sample = samples[i];
    sample.startTime = static_cast<std::int32_t>(start);
    sample.duration = static_cast<std::int32_t>(U32(t.stts, 8 + 8 * timeEntry + 4));
    sample.size = uniformSize != 0 ? uniformSize : U32(t.stsz, 12 + 4 * i);
    if (sample.size > fileSize) return kMissingAtom;
    sample.fileOffset = U32(t.stco, 8 + 4 * chunk) + offsetInChunk;
    start += sample.duration;
    offsetInChunk += sample.size;
    if (++inChunk >= U32(t.stsc, 8 + 12 * chunkEntry + 4)) {
      inChunk = 0;
      offsetInChunk = 0;
      ++chunk;
      if (chunkEntry + 1 < chunks && U32(t.stsc, 8 + 12 * (chunkEntry + 1)) <= chunk + 1) ++chunkEntry;
    }
  }
  medium.totalDuration = static_cast<std::int32_t>(std::min<std::int64_t>(start, 0x7FFFFFFF));
  medium.sampleTable = std::move(samples);
  return 0;
}

// The samples whose start lies in the span a 'load' atom gives (start,
// duration, flags; a start of -1 with flag 1 or 2: the whole track), read
// into one buffer; a sample whose read fails is read again when wanted.
void Preload(mf::AtomData load, MusicMedia& medium, std::uint32_t fileSize) {
  if (load.size() < 12) return;
  std::int64_t start = static_cast<std::int32_t>(U32(load, 0));
  std::int64_t end = start + static_cast<std::int32_t>(U32(load, 4));
  if (start == -1 && (U32(load, 8) & 0x3) != 0) {
    start = 0;
    end = medium.trackDuration;
  }
  if (end == start) ++end;
  if (start < 0 || end < 1) return;
  std::uint64_t total = 0;
  for (const MusicSample& sample : medium.sampleTable) {
    if (sample.startTime >= start && sample.startTime < end) total += sample.size;
  }
  // More than the file holds cannot all be there.
  if (total == 0 || total > fileSize) return;
  medium.preloadBuffer.resize(total);
  std::uint64_t at = 0;
  for (MusicSample& sample : medium.sampleTable) {
    if (sample.startTime < start || sample.startTime >= end) continue;
    if (medium.source && medium.source->Read(sample.fileOffset, medium.preloadBuffer.data() + at, sample.size)) {
      sample.preloaded = static_cast<std::int64_t>(at);
    }
    at += sample.size;
  }
}

// The track's 'load' atom, when it has one.
bool FindLoadAtom(std::span<std::uint8_t> trackAtoms, mf::AtomData* load) {
  bool found = false;
  mf::WalkMemoryAtoms(trackAtoms, [&](std::uint32_t type, std::uint8_t* data, std::uint32_t length) {
    if (type == mf::FourCC("load") && !found) {
      *load = mf::AtomData(data, length);
      found = true;
    }
    return true;
  });
  return found;
}

// The header's words: the description's bytes from 20 to its end.
std::vector<std::uint32_t> HeaderWords(mf::AtomData description) {
  std::vector<std::uint32_t> words;
  for (std::size_t at = kDescriptionHeader; at + 4 <= description.size(); at += 4) words.push_back(U32(description, at));
  return words;
}

}  // namespace

std::int32_t MusicMedia::Load(std::span<std::uint8_t> trackAtoms, MovieRecord* movie, std::unique_ptr<SoundSource> source,
                              std::int32_t movieTimeScale, std::uint16_t volume, std::uint32_t fileSize,
                              std::unique_ptr<MusicMedia>* out) {
  auto medium = std::unique_ptr<MusicMedia>(new (std::nothrow) MusicMedia);
  if (!medium) return kNoMemory;
  mf::TrackTables tables;
  if (mf::FindTrackTables(trackAtoms, &tables) != 0) return mf::kBadMovieAtoms;
  if (!tables.hasMdhd || !tables.hasStco || !tables.hasStsc || !tables.hasStsd || !tables.hasStsz || !tables.hasStts ||
      !tables.hasTkhd || tables.tkhd.size() < kTkhdDuration + 4)
    return kMissingAtom;
  mf::MediaHeader header;
  std::vector<mf::AtomData> descriptions;
  // A media time scale of 0 would divide every time by zero.
  if (!mf::ReadMediaHeader(tables.mdhd, &header) || header.timeScale <= 0) return kMissingAtom;
  if (!mf::ReadSampleDescriptions(tables.stsd, &descriptions) || descriptions.empty() ||
      descriptions[0].size() < kDescriptionHeader)
    return kMissingAtom;
  if (movieTimeScale <= 0) return kMissingAtom;
  medium->movie = movie;
  medium->source = std::move(source);
  medium->movieTimeScale = movieTimeScale;
  medium->loadVolume = volume;
  medium->trackDuration = static_cast<std::int32_t>(U32(tables.tkhd, kTkhdDuration));
  // A rate that would stop or reverse the music plays it at 1.0: music
  // never plays backward.
  const auto editRate = [](std::int32_t rate) { return rate > 0 ? rate : 0x10000; };
  std::vector<mf::Edit> edits;
  if (tables.hasElst && !mf::ReadEditList(tables.elst, &edits)) return kMissingAtom;
  if (edits.empty()) {
    medium->editList.push_back({0, medium->trackDuration, 0, 0x10000});
  } else {
    std::int64_t start = 0;
    for (const mf::Edit& edit : edits) {
      const auto movieStart = static_cast<std::int32_t>(std::clamp<std::int64_t>(start, INT32_MIN, INT32_MAX));
      medium->editList.push_back({movieStart, edit.duration, edit.mediaTime, editRate(edit.rate)});
      start += edit.duration;
    }
  }
  if (const std::int32_t error = BuildSamples(tables, fileSize, *medium)) return error;
  const mf::AtomData description = descriptions[0];
  medium->descFormat = U32(description, 4);
  medium->descReserved0 = U32(description, 8);
  medium->descReserved1 = platform::LoadBigEndianU16(&description[12]);
  medium->descDataRefIndex = platform::LoadBigEndianU16(&description[14]);
  medium->descFlags = U32(description, 16);
  medium->mediaTimeScale = header.timeScale;
  medium->language = header.language;
  medium->volume = static_cast<std::int16_t>(volume);
  medium->enabled = true;
  medium->lookAhead = 2 * std::int64_t{movieTimeScale};
  music::BindParts(HeaderWords(description), medium->parts);
  if (mf::AtomData load; FindLoadAtom(trackAtoms, &load)) Preload(load, *medium, fileSize);
  if (!medium->pending.MakeBlock()) return kNoMemory;
  medium->ring = music::TakeMusicRing();
  if (medium->ring == nullptr) return kNoMemory;
  *out = std::move(medium);
  return 0;
}

std::int32_t MusicMediaLoad(const MoovTrackSource& track, std::unique_ptr<MediaRecord>* medium) {
  std::unique_ptr<MusicMedia> music;
  MovieRecord& movie = track.movie;
  const std::int32_t error = MusicMedia::Load(track.trackAtoms, &movie, MakeDataHandlerSoundSource(movie.dataHandlerRecord),
                                              movie.timeScale, static_cast<std::uint16_t>(movie.volume), track.fileSize,
                                              &music);
  if (error == 0) *medium = std::move(music);
  return error;
}

}  // namespace cincore
