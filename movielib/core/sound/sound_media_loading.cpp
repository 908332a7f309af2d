/*
 * Builds a sound medium from either a movie track's atoms or an AVI file's sound stream and hands
 * it to the caller. Both loaders first make the medium with NewMedium, which links it to its
 * movie, data source and starting volume. They then copy the format, rate and piece list into it
 * and end with Finish, which derives the frame shift and the buffer-ahead time and sets tagged.
 * Any error returns early, destroying the half-built medium and leaving the caller's out pointer
 * untouched. The two entry points at the end supply the movie's data-handler source, time scale
 * and volume.
 */
#include "sound/sound_media_loading.h"

#include <new>

#include "core/moviefile/avi_sound_chunks.h"
#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/sound_track.h"
#include "core/sound/sound_formats.h"
#include "movie/movie_record.h"
#include "win/kernel.h"

namespace cincore {
namespace {

namespace mf = movielib::core::moviefile;
namespace snd = movielib::core::sound;

// Makes an untagged medium; the result is null only when memory runs out.
std::unique_ptr<SoundMedia> NewMedium(MovieRecord* movie, std::unique_ptr<SoundSource> source,
                                      std::int32_t movieTimeScale, std::uint16_t volume) {
  auto medium = std::unique_ptr<SoundMedia>(new (std::nothrow) SoundMedia);
  if (!medium) return nullptr;
  // The completion callback reaches the record from the output's thread.
  // Here any page may be touched from any thread, so a refused lock costs
  // nothing: the medium loads all the same.
  medium->pagesLocked = VirtualLock(medium.get(), sizeof(SoundMedia)) != FALSE;
  medium->movie = movie;
  medium->movieTimeScale = movieTimeScale;
  medium->loadVolume = volume;
  medium->volume = static_cast<std::int16_t>(volume);
  // The read-ahead is taken from the source before the source is moved into the medium. Without a
  // source it is 1000 ms.
  medium->readAheadMs = source ? source->ReadAheadMs() : 1000;
  medium->source = std::move(source);
  return medium;
}

// Fields every loader finishes with: the shape, the queue's first piece and
// how far ahead it runs.
void Finish(SoundMedia& medium, bool roundedAhead) {
  // Needs format, channels and sampleBits to be set first; both loaders assign them before calling
  // Finish.
  medium.frameShift = mf::SoundShape{medium.format, medium.channels, medium.sampleBits}.FrameShift();
  medium.chunkIndex = 0;
  // The ahead time also depends on the piece list and the end time, so chunks and endTime must
  // already be in place.
  medium.aheadMs = mf::ChooseSoundBufferAhead(medium.chunks, medium.endTime, medium.movieTimeScale,
                                              {medium.format, medium.channels, medium.sampleBits});
  const std::int64_t scaled = std::int64_t{medium.aheadMs} * medium.movieTimeScale;
  // For example, aheadMs 1998 at a time scale of 600 gives 1198800, which rounds to 1199 but
  // truncates to 1198.
  medium.aheadTime = static_cast<std::int32_t>(roundedAhead ? (scaled + 500) / 1000 : scaled / 1000);
  // Set last, so AsSoundMedia accepts the medium only once every field above is filled in.
  medium.tagged = true;
}

}  // namespace

std::int32_t LoadSoundMedia(std::span<std::uint8_t> trackAtoms, MovieRecord* movie, std::unique_ptr<SoundSource> source,
                            std::int32_t movieTimeScale, std::uint16_t volume, std::unique_ptr<SoundMedia>* out) {
  std::unique_ptr<SoundMedia> medium = NewMedium(movie, std::move(source), movieTimeScale, volume);
  if (!medium) return mf::kNoMemory;
  mf::SoundTrack track;
  // On a parse error the medium made above is destroyed on return, and out is not written.
  if (const std::int16_t error = mf::ReadSoundTrack(trackAtoms, movieTimeScale, &track); error != 0) return error;
  medium->description = track.description;
  medium->format = track.description.format;
  medium->channels = track.description.channels;
  medium->sampleBits = track.description.sampleBits;
  medium->sampleRateFixed = track.description.sampleRate;
  medium->sampleRate = track.SampleRate();
  medium->language = track.language;
  medium->endTime = track.duration;
  medium->playEnd = track.duration;
  medium->chunks = std::move(track.chunks);
  // Movie tracks round the ahead time to the nearest unit, while AVI sound truncates it.
  Finish(*medium, true);
  *out = std::move(medium);
  return 0;
}

std::int32_t LoadAviSoundMedia(const mf::AviContents& contents, MovieRecord* movie, std::unique_ptr<SoundSource> source,
                               std::int32_t movieTimeScale, std::uint16_t volume, std::unique_ptr<SoundMedia>* out,
                               std::int32_t* duration) {
  // A file without a sound stream gives kNotAMovie.
  if (!contents.sound) return mf::kNotAMovie;
  const mf::AviSoundStream& stream = *contents.sound;
  // Only sound the output can be given: one or two channels of 8 or 16
  // bits at a rate a 16.16 value holds.
  if (stream.channels < 1 || stream.channels > 2 || (stream.bitsPerSample != 8 && stream.bitsPerSample != 16) ||
      stream.samplesPerSecond < 1 || stream.samplesPerSecond > 0xFFFF)
    return mf::kNotAMovie;
  // The medium is made only after the stream passes the check above, so a rejected stream costs no
  // allocation.
  std::unique_ptr<SoundMedia> medium = NewMedium(movie, std::move(source), movieTimeScale, volume);
  if (!medium) return mf::kNoMemory;
  mf::AviSoundChunks pieces;
  if (const std::int16_t error = mf::BuildAviSoundChunks(contents, &pieces); error != 0) return error;
  medium->format = snd::kFormatAvi;
  medium->channels = stream.channels;
  medium->sampleBits = stream.bitsPerSample;
  medium->sampleRate = static_cast<std::int32_t>(stream.samplesPerSecond);
  // samplesPerSecond is at most 0xFFFF here, so shifting it into 16.16 cannot overflow 32 bits.
  // For example, 22050 Hz becomes 0x56220000.
  medium->sampleRateFixed = stream.samplesPerSecond << 16;
  // An AVI has no stored sample description, so one is built from the stream's own values.
  medium->description.format = snd::kFormatAvi;
  medium->description.channels = stream.channels;
  medium->description.sampleBits = stream.bitsPerSample;
  medium->description.sampleRate = medium->sampleRateFixed;
  medium->endTime = pieces.endTime;
  medium->playEnd = pieces.endTime;
  medium->chunks = std::move(pieces.chunks);
  Finish(*medium, false);
  // duration is optional and is written only on success.
  if (duration != nullptr) *duration = pieces.endTime;
  *out = std::move(medium);
  return 0;
}

std::int32_t SoundMediaLoad(const MoovTrackSource& track, std::unique_ptr<MediaRecord>* medium) {
  std::unique_ptr<SoundMedia> sound;
  MovieRecord& movie = track.movie;
  const std::int32_t error =
      LoadSoundMedia(track.trackAtoms, &movie, MakeDataHandlerSoundSource(movie.dataHandlerRecord), movie.timeScale,
                     static_cast<std::uint16_t>(movie.volume), &sound);
  // The medium is handed over only on success; on error the caller's pointer keeps its old value.
  if (error == 0) *medium = std::move(sound);
  return error;
}

std::int32_t SoundMediaLoadAVI(MovieRecord& movie, const mf::AviContents& contents,
                               std::unique_ptr<MediaRecord>* medium, std::int32_t* duration) {
  std::unique_ptr<SoundMedia> sound;
  const std::int32_t error =
      LoadAviSoundMedia(contents, &movie, MakeDataHandlerSoundSource(movie.dataHandlerRecord), movie.timeScale,
                        static_cast<std::uint16_t>(movie.volume), &sound, duration);
  // The AVI path follows the same rule, and on success it also reports the end time through
  // duration.
  if (error == 0) *medium = std::move(sound);
  return error;
}

}  // namespace cincore
