// Making a sound medium from a movie-atom file's 'soun' track or from an
// AVI file's audio stream. A medium is made whole or not at all.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "cincore/core_calls.h"
#include "core/moviefile/avi_reader.h"
#include "media/media_loaders.h"
#include "sound/sound_media.h"
#include "sound/sound_source.h"

namespace cincore {

struct MovieRecord;

// The movie file readers' loaders: a medium at the movie's time scale and
// volume that reads through the movie's data-handler record.
// From a movie-atom track: 0; -108; -2048 for atoms that cannot be walked or
// a sound the library cannot play; -2010 for a missing table.
std::int32_t SoundMediaLoad(const MoovTrackSource& track, std::unique_ptr<MediaRecord>* medium);
// From an AVI file's sound stream; *duration gets its length in movie time.
// 0; -108; -2010 for a stream of a shape the library cannot play.
std::int32_t SoundMediaLoadAVI(MovieRecord& movie, const movielib::core::moviefile::AviContents& contents,
                               std::unique_ptr<MediaRecord>* medium, std::int32_t* duration);

// The same with the bytes coming from a source of the caller's.
std::int32_t LoadSoundMedia(std::span<std::uint8_t> trackAtoms, MovieRecord* movie, std::unique_ptr<SoundSource> source,
                            std::int32_t movieTimeScale, std::uint16_t volume, std::unique_ptr<SoundMedia>* out);
std::int32_t LoadAviSoundMedia(const movielib::core::moviefile::AviContents& contents, MovieRecord* movie,
                               std::unique_ptr<SoundSource> source, std::int32_t movieTimeScale, std::uint16_t volume,
                               std::unique_ptr<SoundMedia>* out, std::int32_t* duration);

}  // namespace cincore
