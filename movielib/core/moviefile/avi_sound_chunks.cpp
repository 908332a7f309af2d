/*
 * Turns an AVI sound stream, as its index lists it, into timed pieces for playback and measures
 * its duration. BuildAviSoundChunks first counts the pieces, so an index that would make too many
 * is refused before anything is allocated. It then cuts each of the stream's chunks into pieces of
 * at most kAviSoundPieceBytes and times each piece by the frames played before it.
 * AviSoundDuration sums the same chunks' frames without building a list, and both use
 * FramesToTime, which clamps to the int32 range.
 */
#include "core/moviefile/avi_sound_chunks.h"

#include <algorithm>
#include <limits>

#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/sample_table.h"

namespace movielib::core::moviefile {
namespace {

// Bytes per sample frame, e.g. 16-bit stereo gives 2 x 2 = 4. The max with 1 keeps the divisions
// by this value from ever dividing by 0.
std::uint32_t FrameBytes(const AviSoundStream& sound) {
  // The reader keeps only streams of at least 8 bits and one channel.
  return std::max<std::uint32_t>(std::uint32_t{sound.bitsPerSample / 8u} * sound.channels, 1);
}

// frames x the time scale / rate in 128 bits: an index may add up to more
// frames than a 64-bit product holds.
std::int32_t FramesToTime(std::uint64_t frames, std::uint32_t rate, bool rounded) {
  // rounded adds half the rate so the result rounds to the nearest unit: 1024 frames at 22050 Hz
  // give (614400 + 11025) / 22050 = 28. rate must not be 0; the reader leaves out sound streams
  // with no samples per second.
  const unsigned __int128 product = static_cast<unsigned __int128>(frames) * kAviTimeScale + (rounded ? rate / 2 : 0);
  return static_cast<std::int32_t>(
      std::min<unsigned __int128>(product / rate, std::numeric_limits<std::int32_t>::max()));
}

// The frames of a chunk of that many bytes, counted piece by piece as they
// are played.
std::uint64_t ChunkFrames(std::uint32_t bytes, std::uint32_t frameBytes) {
  // Each 4096-byte piece's frame count is floored on its own, as BuildAviSoundChunks does: 6000
  // bytes of 4-byte frames give 1024 + 1904 / 4 = 1500 frames.
  return std::uint64_t{bytes / kAviSoundPieceBytes} * (kAviSoundPieceBytes / frameBytes) +
         (bytes % kAviSoundPieceBytes) / frameBytes;
}

}  // namespace

std::int16_t BuildAviSoundChunks(const AviContents& contents, AviSoundChunks* list) {
  if (!contents.sound) return kNotAMovie;
  const AviSoundStream& sound = *contents.sound;
  const std::uint32_t frameBytes = FrameBytes(sound);

  // Counted in 64 bits with a ceiling division, so many huge chunks cannot wrap the total before
  // the limit check.
  std::uint64_t pieces = 0;
  for (const AviIndexEntry& entry : contents.index)
    if (IsChunkOfStream(entry, sound.streamNumber))
      pieces += (std::uint64_t{entry.size} + kAviSoundPieceBytes - 1) / kAviSoundPieceBytes;
  // Returns before any allocation and leaves *list as it was.
  if (pieces > kMaxSampleEntries) return kNoMemory;

  // Built locally and moved into *list only on success.
  AviSoundChunks built;
  built.chunks.reserve(pieces);
  std::uint64_t frames = 0;
  for (const AviIndexEntry& entry : contents.index) {
    if (!IsChunkOfStream(entry, sound.streamNumber)) continue;
    // Kept in 64 bits so that an offset plus the base past 4 GB cannot wrap to a small in-file
    // offset. Such pieces fail the check below and play as silence.
    const std::uint64_t chunkAt = std::uint64_t{entry.offset} + contents.offsetBase;
    for (std::uint32_t done = 0; done < entry.size;) {
      const std::uint32_t bytes = std::min(entry.size - done, kAviSoundPieceBytes);
      const std::uint64_t at = chunkAt + done;
      SoundChunk piece;
      piece.startTime = FramesToTime(frames, sound.samplesPerSecond, true);
      piece.fileOffset = at + bytes <= contents.fileSize ? static_cast<std::uint32_t>(at) : kSilentSoundChunk;
      // Bytes past the last whole frame of a piece are not played, but done still advances by the
      // whole piece, so the next piece starts at the next file bytes.
      piece.sampleCount = bytes / frameBytes;
      built.chunks.push_back(piece);
      frames += piece.sampleCount;
      done += bytes;
    }
  }
  // The end time is not rounded; the start times are.
  built.endTime = FramesToTime(frames, sound.samplesPerSecond, false);
  *list = std::move(built);
  return 0;
}

std::int32_t AviSoundDuration(const AviContents& contents) {
  if (!contents.sound) return 0;
  const AviSoundStream& sound = *contents.sound;
  const std::uint32_t frameBytes = FrameBytes(sound);
  std::uint64_t frames = 0;
  for (const AviIndexEntry& entry : contents.index)
    if (IsChunkOfStream(entry, sound.streamNumber)) frames += ChunkFrames(entry.size, frameBytes);
  return FramesToTime(frames, sound.samplesPerSecond, false);
}

}  // namespace movielib::core::moviefile
