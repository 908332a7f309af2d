// The sprite world: sprites with their images and properties over a
// background colour, kept in layer order, with a grid of the 32 x 32 tiles
// that need composing again. Its idle pass decodes the images that are
// needed (once per image), composes the invalid tiles into the sprite layer
// (background, then sprites from the highest layer down, so the lowest
// layer is in front) and hands the layer to the destination through the
// 'blit' decompressor.
//
// Worlds are 8 bits a pixel: sprite images decode to indexes of the
// library's default 256-colour table, the background to the index nearest
// its colour.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "cincore/core_calls.h"
#include "core/math/matrix.h"
#include "sprite/offscreen.h"

namespace cincore {

inline constexpr std::int32_t kSpriteErrParameter = -50;
inline constexpr std::int32_t kSpriteErrNoMemory = -108;
inline constexpr std::int32_t kSpriteErrNoBlit = -2041;
inline constexpr std::int32_t kSpriteErrMismatch = -2998;
inline constexpr std::int32_t kSpriteErrBadProperty = -2999;

enum SpriteProperty : std::int32_t {
  kSpriteLocation = 1,          // SpritePoint
  kSpriteMatrix = 2,            // movielib::core::Matrix
  kSpriteImageDescription = 3,  // BlockHandle holding a stored ImageDescription; the sprite owns it
  kSpriteImageData = 4,         // SpriteImageData
  kSpriteVisible = 5,           // std::int32_t
  kSpriteLayer = 6,             // std::int16_t
};

struct SpritePoint {
  std::int16_t v = 0;
  std::int16_t h = 0;
};

// A compressed image: bytes that stay where they are while a sprite uses
// them (in a locked container).
struct SpriteImageData {
  const std::uint8_t* bytes = nullptr;
  std::uint32_t size = 0;
};

class SpriteWorld;
struct Sprite;

// 0 and the world; -50 for a null argument, -2998 when the two pixmaps
// differ in size or depth, -2041 when no 'blit' decompressor takes them,
// -108. The pixmaps stay the caller's and must outlive the world.
std::int32_t NewSpriteWorld(SpriteWorld** out, Offscreen* destination, Offscreen* spriteLayer,
                            std::uintptr_t background, const std::array<std::uint16_t, 3>& colour);
// Disposes every sprite, the sessions and the decoded images, then the world.
void DisposeSpriteWorld(SpriteWorld* world);

// 0 and the sprite; -50 for a null world or location, -108. The sprite owns
// the description handle (0 for none).
std::int32_t NewSprite(Sprite** out, SpriteWorld* world, BlockHandle description, SpriteImageData image,
                       const SpritePoint* location, std::int32_t visible, std::int16_t layer);
// Takes the sprite out of its world (its tiles to be composed again) and
// frees it with its description.
void DisposeSprite(Sprite* sprite);
void DisposeAllSprites(SpriteWorld* world);
// 0; -50 for a null sprite or value, -2999 for another property.
std::int32_t SetSpriteProperty(Sprite* sprite, std::int32_t property, const void* value);
// Decodes what must be drawn and composes the invalid tiles: 0, or the
// first decoding or composing error (the world stays dirty then).
std::int32_t SpriteWorldIdle(SpriteWorld* world);

// The layer order: indexes of `layers` from the highest layer to the
// lowest, equal layers in index order.
void OrderByLayer(std::span<const std::int16_t> layers, std::vector<std::uint16_t>* order);

// What tests and the medium read of a world and its sprites.
struct SpriteState {
  SpritePoint location;
  std::int32_t visible = 0;
  std::int16_t layer = 0;
  bool needsDraw = false;
  bool needsErase = false;
  std::uint32_t columnMask = 0;
  std::uint32_t rowMask = 0;
};
SpriteState GetSpriteState(const Sprite* sprite);
std::vector<Sprite*> SpritesInLayerOrder(const SpriteWorld* world);
std::int32_t SpriteCount(const SpriteWorld* world);
std::int32_t SpriteWorldTileShift(const SpriteWorld* world);
bool SpriteWorldIsDirty(const SpriteWorld* world);
std::array<std::uint32_t, 32> SpriteWorldInvalidTiles(const SpriteWorld* world);
// The palette index the background is composed in.
std::uint8_t SpriteWorldBackgroundIndex(const SpriteWorld* world);
// The RGB colours of the world's 256 indexes.
const std::array<std::array<std::uint8_t, 3>, 256>& SpriteWorldColours();

}  // namespace cincore
