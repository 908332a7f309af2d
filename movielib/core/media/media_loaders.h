// The media loaders, one per kind and file format, as one table the movie
// file readers go through. A kind whose loader is null is skipped like a
// track of no known kind: its track loads no medium and the movie opens
// with the rest.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace movielib::core::moviefile {
struct AviContents;
}

namespace cincore {

struct MovieRecord;
class MediaRecord;

// A chosen track of a movie-atom file, for its kind's loader.
struct MoovTrackSource {
  MovieRecord& movie;  // time scale, duration and data handler already set
  std::span<std::uint8_t> trackAtoms;  // the 'trak' atom's data, sizes native
  std::uint32_t fileSize = 0;          // of the file the samples lie in
};

// 0 and the new medium, or the error (nothing made).
using MoovMediaLoader = std::int32_t (*)(const MoovTrackSource& track, std::unique_ptr<MediaRecord>* medium);
// An AVI stream's loader: 0, the new medium and its duration in movie time.
using AviMediaLoader = std::int32_t (*)(MovieRecord& movie, const movielib::core::moviefile::AviContents& avi,
                                        std::unique_ptr<MediaRecord>* medium, std::int32_t* duration);

struct MediaLoaders {
  MoovMediaLoader video = nullptr;
  MoovMediaLoader sound = nullptr;
  MoovMediaLoader text = nullptr;
  MoovMediaLoader sprite = nullptr;
  MoovMediaLoader mpeg = nullptr;
  MoovMediaLoader music = nullptr;
  AviMediaLoader aviVideo = nullptr;
  AviMediaLoader aviSound = nullptr;
};

// The library's loaders (media_loader_table.cpp).
const MediaLoaders& TheMediaLoaders();

}  // namespace cincore
