/*
 * Reads one sound track from its copied atoms in a set order. It finds the tables, parses and
 * checks the first sound description, lists the file's chunks from 'stco' and 'stsc', and turns
 * the edit list into edits in movie time. Without an edit list it uses a single edit covering the
 * whole duration. It then cuts the edits into pieces of at most kMaxSoundPieceBytes decoded bytes,
 * each with a start time, a file offset or the silence marker, a sample count and a rate. The
 * output track is written only when every step succeeds.
 */
#include "core/moviefile/sound_track.h"

#include <algorithm>
#include <cstring>

#include "core/math/fixed_math.h"
#include "core/moviefile/four_cc.h"
#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/sample_table.h"
#include "core/moviefile/track_tables.h"

namespace movielib::core::moviefile {
namespace {

constexpr std::uint32_t kRaw = FourCC("raw ");
constexpr std::uint32_t kTwos = FourCC("twos");
constexpr std::uint32_t kIma4 = FourCC("ima4");
// The base entry ends with the 16.16 rate at bytes 32 to 35. A version-1 entry must reach 52 bytes
// before its packet fields at 36, 40 and 44 are read.
constexpr std::size_t kSoundDescriptionBytes = 36;
constexpr std::size_t kVersion1DescriptionBytes = 52;
// 1.0 in 16.16 fixed point.
constexpr std::int64_t kOne = 0x10000;

// Only the first description counts. Fields are big-endian at fixed offsets within the entry, and
// the version-1 fields stay 0 when the entry is shorter than 52 bytes.
bool ReadSoundDescription(AtomData stsd, SoundDescriptionFields* fields) {
  std::vector<AtomData> descriptions;
  if (!ReadSampleDescriptions(stsd, &descriptions) || descriptions.empty()) return false;
  const AtomData d = descriptions.front();
  if (d.size() < kSoundDescriptionBytes) return false;
  SoundDescriptionFields f;
  f.size = platform::LoadBigEndianU32(&d[0]);
  f.format = platform::LoadBigEndianU32(&d[4]);
  f.reserved0 = platform::LoadBigEndianU32(&d[8]);
  f.reserved1 = platform::LoadBigEndianU16(&d[12]);
  f.dataReferenceIndex = platform::LoadBigEndianU16(&d[14]);
  f.version = platform::LoadBigEndianU16(&d[16]);
  f.revision = platform::LoadBigEndianU16(&d[18]);
  std::memcpy(&f.vendor, &d[20], 4);
  f.channels = platform::LoadBigEndianU16(&d[24]);
  f.sampleBits = platform::LoadBigEndianU16(&d[26]);
  f.compressionId = platform::LoadBigEndianU16(&d[28]);
  f.packetSize = platform::LoadBigEndianU16(&d[30]);
  f.sampleRate = platform::LoadBigEndianU32(&d[32]);
  if (f.version == 1 && d.size() >= kVersion1DescriptionBytes) {
    f.samplesPerPacket = platform::LoadBigEndianU32(&d[36]);
    f.bytesPerPacket = platform::LoadBigEndianU32(&d[40]);
    f.bytesPerFrame = platform::LoadBigEndianU32(&d[44]);
  }
  // A zero format is read as 'raw ', so an all-zero format is accepted as raw sound.
  if (f.format == 0) f.format = kRaw;
  *fields = f;
  return true;
}

// Only sounds the output can be given: the formats the conversion knows,
// one or two channels of 8 or 16 bits (IMA4 decodes to 16), and a rate of
// at least one sample a second.
bool IsPlayable(const SoundDescriptionFields& f) {
  if (f.format != kRaw && f.format != kTwos && f.format != kIma4) return false;
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.sampleBits != 8 && f.sampleBits != 16) return false;
  if (f.format == kIma4 && f.sampleBits != 16) return false;
  // The rate is 16.16, so 0x10000 is 1 Hz.
  return f.sampleRate >= 0x10000;
}

// `framesPerCount`: the sample frames one 'stsc' count stands for (a
// packet's for version-1 descriptions, else 1).
bool ReadFileChunks(AtomData stco, AtomData stsc, std::uint32_t framesPerCount, std::vector<SoundFileChunk>* chunks) {
  // Each table has 4 bytes of version and flags, then a count at byte 4, then entries: 4 bytes
  // each in 'stco', 12 in 'stsc' (first chunk, then samples per chunk).
  if (stco.size() < 8 || stsc.size() < 8) return false;
  const std::uint64_t chunkCount = platform::LoadBigEndianU32(&stco[4]);
  const std::uint64_t runCount = platform::LoadBigEndianU32(&stsc[4]);
  // Counts that claim more entries than the atom holds are refused, which keeps every read by the
  // lambdas below inside the atom.
  if (chunkCount > (stco.size() - 8) / 4 || runCount > (stsc.size() - 8) / 12) return false;
  const auto firstChunkOf = [&](std::uint64_t run) { return platform::LoadBigEndianU32(&stsc[8 + 12 * run]); };
  const auto samplesOf = [&](std::uint64_t run) { return platform::LoadBigEndianU32(&stsc[8 + 12 * run + 4]); };
  chunks->clear();
  chunks->reserve(chunkCount);
  std::uint64_t run = 0;
  std::uint64_t firstSample = 0;
  for (std::uint64_t c = 0; c < chunkCount; ++c) {
    // Without runs, every chunk holds 0 samples. The product is taken in 64 bits, then clamped to
    // 32.
    const std::uint64_t frames = runCount == 0 ? 0 : std::uint64_t{samplesOf(run)} * framesPerCount;
    const auto samples = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, UINT32_MAX));
    chunks->push_back({firstSample, platform::LoadBigEndianU32(&stco[8 + 4 * c]), samples});
    firstSample += samples;
    // Runs name their first chunk counting from 1: the next run starts at
    // chunk c + 1 (0-based) when its first chunk is at most c + 2.
    if (run + 1 < runCount && firstChunkOf(run + 1) <= c + 2) ++run;
  }
  return true;
}

// On a failed edit list read this sets *ok to false; otherwise it leaves *ok untouched, so the
// caller must start it at true.
std::vector<SoundEdit> EditsOf(const TrackTables& tables, std::int32_t trackDuration, bool* ok) {
  std::vector<SoundEdit> edits;
  if (!tables.hasElst) {
    edits.push_back({0, trackDuration, 0, static_cast<std::int32_t>(kOne)});
    return edits;
  }
  std::vector<Edit> stored;
  if (!ReadEditList(tables.elst, &stored)) {
    *ok = false;
    return edits;
  }
  std::int64_t start = 0;
  for (const Edit& edit : stored) {
    edits.push_back({start, edit.duration, edit.mediaTime, edit.rate});
    // Edits with negative durations add nothing to later start times.
    start += std::max(edit.duration, 0);
  }
  return edits;
}

// Where the piece that starts at sample k of a chunk lies in the file:
// IMA4 pieces start at the packet that holds their first sample; packets a
// description sizes are taken at its size.
std::uint32_t PieceOffset(const SoundFileChunk& chunk, std::uint64_t k, const SoundShape& shape) {
  // For 'ima4', k = 130 in stereo skips 2 packets: 68 << 1 = 136 bytes.
  std::uint64_t into = shape.format == kIma4 ? (k / 64 * 34) << (shape.channels - 1) : shape.DecodedBytes(k);
  // When both version-1 packet fields are set, the offset becomes the whole packets before k times
  // bytesPerFrame, overriding the byte count above.
  if (shape.samplesPerPacket != 0 && shape.bytesPerFrame != 0)
    into = k / shape.samplesPerPacket * std::uint64_t{shape.bytesPerFrame};
  const std::uint64_t offset = chunk.offset + into;
  // An offset that reaches the silence marker becomes the marker, so that piece reads as silent.
  return offset < kSilentSoundChunk ? static_cast<std::uint32_t>(offset) : kSilentSoundChunk;
}

// The file chunk holding media sample m: the last whose first sample is at
// or before it.
std::size_t ChunkHolding(std::span<const SoundFileChunk> chunks, std::uint64_t m) {
  // This relies on firstSample never decreasing, as the running sum in ReadFileChunks ensures.
  // Among equal first samples the last chunk wins: in the test, chunks 2 and 3 both start at 150,
  // and m = 150 picks chunk 3 over the empty one. A sample before every chunk gives chunk 0.
  const auto after =
      std::upper_bound(chunks.begin(), chunks.end(), m,
                       [](std::uint64_t sample, const SoundFileChunk& c) { return sample < c.firstSample; });
  return after == chunks.begin() ? 0 : static_cast<std::size_t>(after - chunks.begin() - 1);
}

}  // namespace

std::int16_t BuildSoundChunkList(std::span<const SoundEdit> edits, std::span<const SoundFileChunk> fileChunks,
                                 const SoundShape& shape, std::int32_t sampleRate, std::int32_t movieTimeScale,
                                 std::vector<SoundChunk>* chunks) {
  std::vector<SoundChunk> pieces;
  if (sampleRate <= 0 || movieTimeScale <= 0) return kNotAMovie;
  const std::uint32_t frameShift = shape.FrameShift();
  // For example 7936 frames for 8-bit mono, 3968 for 16-bit mono and 1984 for 16-bit stereo.
  const std::uint64_t maxPieceSamples = kMaxSoundPieceBytes >> frameShift;
  for (const SoundEdit& edit : edits) {
    // Every count below is in 16.16 samples so that fractions of a sample
    // at rates other than 1.0 add up instead of being lost piece by piece.
    const std::int32_t samples = RoundedMulDiv(std::max(edit.duration, 0), sampleRate, movieTimeScale);
    if (samples <= 0) continue;
    // A rate of zero or less plays at 1.0.
    const std::int64_t rate = edit.rate > 0 ? edit.rate : kOne;
    // Rate 2.0 (0x20000) gives 0x8000: each media sample takes half an output sample.
    const std::int64_t inverse = (kOne << 16) / rate;  // output samples per media sample
    // Negative media time marks an empty edit. With no file chunks, every edit is silent as well.
    const bool silent = edit.mediaTime < 0 || fileChunks.empty();
    std::int64_t remaining = std::int64_t{samples} << 16;
    std::int64_t done = 0;
    std::uint64_t m = silent ? 0 : static_cast<std::uint64_t>(edit.mediaTime);
    std::size_t previous = SIZE_MAX;
    while (remaining > 0) {
      // Turns the 16.16 output samples left into whole media samples; 128 bits keep the product
      // from overflowing. One second at 8000 Hz and rate 2.0 gives (8000 << 16) * 0x20000 >> 32 =
      // 16000.
      std::uint64_t n = static_cast<std::uint64_t>((static_cast<unsigned __int128>(remaining) * rate) >> 32);
      std::size_t holding = 0;
      std::uint64_t k = 0;
      if (!silent) {
        holding = ChunkHolding(fileChunks, m);
        // Past the last chunk the edit has nothing more to play.
        if (holding == previous) break;
        previous = holding;
        k = m - fileChunks[holding].firstSample;
        // A media sample past its chunk's end (an empty chunk, for example) ends the edit.
        if (k >= fileChunks[holding].samples) break;
        const std::uint64_t left = fileChunks[holding].samples - k;
        // If the rest of the chunk fits in the time left, the whole rest is taken and the next
        // pass moves to the following chunk. In the test, sample 120 lies 20 into a 50-sample
        // chunk, so 30 samples are taken from offset 5020.
        if (static_cast<unsigned __int128>(left) * inverse <= static_cast<unsigned __int128>(remaining)) n = left;
      }
      // A leftover shorter than one media sample, left by truncation, ends the edit here.
      if (n == 0) break;
      while (n > 0) {
        // The whole list is capped: one piece too many fails the track rather than truncating it.
        if (pieces.size() >= kMaxSampleEntries) return kNoMemory;
        const std::uint64_t p = std::min(n, maxPieceSamples);
        // Converts done, in 16.16 output samples, to movie time rounded by half the divisor. At
        // rate 2.0 after 7936 media samples at 8000 Hz, 3968 samples at scale 600 give 297.6, so
        // 298.
        const unsigned __int128 reached =
            (static_cast<unsigned __int128>(done) * static_cast<std::uint64_t>(movieTimeScale) +
             (std::uint64_t{static_cast<std::uint32_t>(sampleRate)} << 15)) /
            (std::uint64_t{static_cast<std::uint32_t>(sampleRate)} << 16);
        const std::int64_t startTime =
            edit.startTime + static_cast<std::int64_t>(std::min<unsigned __int128>(reached, INT32_MAX));
        pieces.push_back({static_cast<std::int32_t>(std::min<std::int64_t>(startTime, INT32_MAX)),
                          silent ? kSilentSoundChunk : PieceOffset(fileChunks[holding], k, shape),
                          static_cast<std::uint32_t>(p), static_cast<std::int32_t>(rate)});
        // Both counters move by the piece's output time, and k advances so the next piece of the
        // same chunk gets its own offset.
        done += static_cast<std::int64_t>(p) * inverse;
        remaining -= static_cast<std::int64_t>(p) * inverse;
        m += p;
        k += p;
        n -= p;
      }
    }
  }
  *chunks = std::move(pieces);
  return 0;
}

std::int16_t ReadSoundTrack(std::span<std::uint8_t> trackAtoms, std::int32_t movieTimeScale, SoundTrack* track) {
  TrackTables tables;
  if (const std::int16_t error = FindTrackTables(trackAtoms, &tables); error != 0) return error;
  // A missing table means no sound track here, not a damaged one.
  if (!tables.hasMdhd || !tables.hasStco || !tables.hasStsc || !tables.hasStsd || !tables.hasStsz || !tables.hasTkhd)
    return kNotAMovie;
  SoundTrack read;
  MediaHeader media;
  // 'tkhd' must hold at least 84 bytes; the duration is taken from its byte 20.
  if (tables.tkhd.size() < 84 || !ReadMediaHeader(tables.mdhd, &media)) return kBadMovieAtoms;
  if (!ReadSoundDescription(tables.stsd, &read.description) || !IsPlayable(read.description)) return kBadMovieAtoms;
  if (movieTimeScale <= 0) return kBadMovieAtoms;
  read.language = media.language;
  read.duration = static_cast<std::int32_t>(platform::LoadBigEndianU32(&tables.tkhd[20]));

  std::vector<SoundFileChunk> fileChunks;
  const SoundDescriptionFields& d = read.description;
  // Version-1 descriptions count packets in 'stsc', so each count is multiplied by
  // samplesPerPacket; otherwise by 1.
  if (!ReadFileChunks(tables.stco, tables.stsc, std::max<std::uint32_t>(d.samplesPerPacket, 1), &fileChunks))
    return kBadMovieAtoms;
  bool editsRead = true;
  const std::vector<SoundEdit> edits = EditsOf(tables, read.duration, &editsRead);
  if (!editsRead) return kBadMovieAtoms;
  if (const std::int16_t error =
          BuildSoundChunkList(edits, fileChunks, read.Shape(), read.SampleRate(), movieTimeScale, &read.chunks);
      error != 0)
    return error;
  *track = std::move(read);
  return 0;
}

}  // namespace movielib::core::moviefile
