// Sprite tracks: each sample an atom container. A key sample holds every
// sprite ('sp', its id the sprite's) with its location, visibility, layer,
// image index and image list ('ic' of 'im' each holding one 'sd': an 8-bit
// 'raw ' image after its own image description); an override sample holds,
// for some sprites, only the properties that change.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "movie_atom_writer.h"

namespace moview {

// An 8-bit image: colour indexes of the default 256-colour table, rows top
// first, width bytes each.
struct SpriteImage {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  Bytes pixels;
};

struct KeySprite {
  std::int16_t id = 1;
  std::int16_t top = 0;
  std::int16_t left = 0;
  bool visible = true;
  std::int16_t layer = 0;
  std::int16_t imageIndex = 1;  // 1-based
  std::vector<SpriteImage> images;
};

struct SpriteOverride {
  std::int16_t id = 1;
  std::optional<std::pair<std::int16_t, std::int16_t>> location;  // top, left
  std::optional<bool> visible;
  std::optional<std::int16_t> layer;
  std::optional<std::int16_t> imageIndex;
};

// One image with its leading description, as an 'sd' atom holds it.
Bytes SpriteImageBytes(const SpriteImage& image);
Bytes SpriteKeySample(const std::vector<KeySprite>& sprites);
Bytes SpriteOverrideSample(const std::vector<SpriteOverride>& overrides);

// Image n of a sprite: a w x h pattern of colours from `base`, different
// for every n.
SpriteImage PatternImage(std::uint16_t width, std::uint16_t height, std::uint8_t base, std::uint32_t n);

// A sprite track of the size: a key sample, then an override sample every
// step, each lasting `step` units of a 600 time scale.
struct SpriteFrame {
  Bytes sample;
  bool key = false;
};
Track SpriteTrack(std::uint16_t width, std::uint16_t height, const std::vector<SpriteFrame>& frames,
                  std::uint32_t step);

// The ready-made sprite movie of the command line, the tests and the fuzz
// seeds: three sprites of two images each over 160 x 120, moving,
// re-layered and hidden by override samples; `keys` key samples of eight
// steps of 100 units each.
Movie SampleSpriteMovie(std::uint32_t keys = 2);
// The key and override samples of that movie, in order.
std::vector<SpriteFrame> SampleSpriteFrames(std::uint32_t keys = 2);

}  // namespace moview
